// The main window's client area: the controls that the site's build wrote into the page from
// template 102 (ui/web/window_markup.h), their places, texts and colours, and what a screen
// reader hears of them. The window goes through two states:
//   - data-starting: shown, placed by the style sheet from the dialog units each control carries
//     (lunafer.css), its frame and labels, but no value (it claims no state before its start-up
//     has run) and no button, and inert (nothing to click or read yet); the program places the
//     controls again by its own rule (the same places);
//   - shown (show), once the program's start-up has run, as a desktop window is first shown then.
// A browser whose style sheets cannot compute the places has the page place the window (prepare)
// and shows it then (data-placed).

// Screen readers pick their voice by language: mark Chinese texts as such.
const CJK = /[\u2e80-\u9fff\uf900-\ufaff\uff00-\uffef]/;

function markLanguage(el, text) {
    if (CJK.test(text)) {
        el.lang = 'zh-CN';
    } else {
        el.removeAttribute('lang');
    }
}

// A dongle's text as a static control of the desktop windows draws it, where the browser would
// not: every control character (C0, DEL, C1) a box, whatever the face (the browser draws a form
// feed or a carriage return as nothing, a C1 character as the face has it). A tab stays, expanded;
// a line break (CR, LF or both) breaks the line, and what follows it is below the control, clipped.
const SHOWN_AS_BOX = /[\u0000-\u0008\u000b\u000c\u000e-\u001f\u007f-\u009f]/g;
const CONTROL_BOX = '\u25a1';

function asStaticText(text) {
    return text.replace(/\r\n?/g, '\n').replace(SHOWN_AS_BOX, CONTROL_BOX);
}

function writeText(el, text) {
    el.textContent = text;
}

// A one-line control's text: what follows a line break is drawn below the control and clipped, so
// a reader is not given it either; it reads the line a sighted user sees.
function writeFirstLine(el, text) {
    const cut = text.indexOf('\n');
    if (cut < 0) {
        el.textContent = text;
        return;
    }
    const clipped = document.createElement('span');
    clipped.setAttribute('aria-hidden', 'true');
    clipped.textContent = text.slice(cut);
    el.replaceChildren(text.slice(0, cut), clipped);
}

// ui/dialog_units.h's rule, to place the window before the program runs where the style sheet
// cannot: base units from the width of the 52 letters and the line height, dialog units to pixels
// by MulDiv (halves up, as the template's values are positive). The program places it again by
// the C++ rule; the page's tests hold the places equal.
const CSS_PLACES = typeof CSS !== 'undefined' && CSS.supports('width', 'round(down, 1cqw, 1px)');
function baseUnits(lettersWidth, height) {
    return { x: Math.trunc((Math.trunc(lettersWidth / 26) + 1) / 2), y: height };
}

function dialogUnitsToPixels(units, du) {
    const [x, y, width, height] = du.split(' ').map(Number);
    const mulDiv = (a, b, c) => Math.trunc((a * b + Math.trunc(c / 2)) / c);
    return [mulDiv(x, units.x, 4), mulDiv(y, units.y, 8), mulDiv(width, units.x, 4), mulDiv(height, units.y, 8)];
}

// Sets a style property unless it holds the value already: a write, even of the same value, has
// the page laid out again.
function setStyle(el, property, value) {
    if (el.style.getPropertyValue(property) !== value) {
        el.style.setProperty(property, value);
    }
}

function cssColour(colour) {
    return `rgb(${colour & 0xff}, ${(colour >> 8) & 0xff}, ${(colour >> 16) & 0xff})`;
}

class ClientArea {
    // `root`: the page's window (main), whose .client holds the controls.
    constructor(root, events) {
        this.root = root;
        this.client = root.querySelector('.client');
        this.controls = new Map(); // control id -> element
        this.byIndex = []; // template index -> element
        this.templateTexts = new Map(); // element -> the template's text, for a new window
        this.announcers = new Map(); // control id -> its live region
        // Measured now, where the page is styled: after its first frame, the layout is still the
        // frame's; once the page has changed, reading it would lay the page out again.
        if (document.querySelector('link[rel="stylesheet"]')?.sheet) {
            this.measureFont();
        }
        const announcements = document.createElement('div');
        announcements.className = 'announcements';
        for (const el of this.client.querySelectorAll('[data-index]')) {
            const id = Number(el.dataset.controlId);
            this.byIndex[Number(el.dataset.index)] = el;
            this.templateTexts.set(el, el.textContent); // marked by its language when it was built
            if (el.tagName === 'BUTTON') {
                el.addEventListener('click', () => events.post(PageEvent.CLICK, id));
            }
            if (id !== -1) {
                this.controls.set(id, el);
            }
            if ('announced' in el.dataset) {
                // The text itself is not a live region: what a reader hears names its party
                // ("dongle: Pairing..."), which the text on the screen does not.
                const live = document.createElement('span');
                live.setAttribute('aria-live', 'polite');
                live.setAttribute('aria-atomic', 'true');
                live.dataset.announces = String(id);
                announcements.append(live);
                this.announcers.set(id, live);
            }
        }
        root.append(announcements);
    }

    // Where the style sheet cannot place the window: places its controls by their dialog units and
    // shows it, not yet started; once the page is styled (the dialog font is the style sheet's).
    prepare() {
        if (CSS_PLACES || 'placed' in this.root.dataset) {
            return;
        }
        const measures = this.measureFont();
        const units = baseUnits(measures.lettersWidth, measures.height);
        const [, , width, height] = dialogUnitsToPixels(units, this.client.dataset.du);
        this.client.style.width = `${width}px`;
        this.client.style.height = `${height}px`;
        this.byIndex.forEach((el, index) => this.place(index, ...dialogUnitsToPixels(units, el.dataset.du)));
        this.root.dataset.placed = '';
        this.root.dispatchEvent(new Event('lunafer:placed'));
    }

    // The dialog font's measures, as the style sheet takes them (lunafer.css): the 52 letters'
    // width as the page has laid out .dialog-letters, rounded, and the height of a line. Taken
    // once: the face does not change while the page runs.
    measureFont() {
        if (!this.fontMeasures) {
            const letters = getComputedStyle(document.querySelector('.dialog-letters'));
            const line = parseFloat(getComputedStyle(document.querySelector('.dialog-units')).getPropertyValue('--lf-buy'));
            this.fontMeasures = {
                lettersWidth: Math.round(parseFloat(letters.width)),
                // Where the style sheet cannot round: the letters' own line.
                height: line > 0 ? line : Math.round(parseFloat(letters.height)),
            };
        }
        return this.fontMeasures;
    }

    // A new window: not started until show(), every control as the template has it. What is
    // already so (a first window, placed by the page) is left untouched, so that nothing is laid
    // out again for it.
    reset(width, height) {
        this.root.dataset.starting = '';
        this.root.inert = true;
        setStyle(this.client, 'width', `${width}px`);
        setStyle(this.client, 'height', `${height}px`);
        for (const [el, text] of this.templateTexts) {
            if (el.textContent !== text) {
                el.textContent = text;
                markLanguage(el, text);
            }
            el.hidden = false;
            this.paint(el, -1, -1, -1);
            el.style.removeProperty('font-family');
            el.style.removeProperty('font-size');
        }
        for (const live of this.announcers.values()) {
            live.textContent = '';
        }
    }

    place(index, x, y, width, height) {
        const el = this.byIndex[index];
        if (!el) {
            return;
        }
        setStyle(el, 'left', `${x}px`);
        setStyle(el, 'top', `${y}px`);
        setStyle(el, 'height', `${height}px`);
        // A label shows all of its text (lunafer.css says why).
        setStyle(el, el.classList.contains('label') ? 'min-width' : 'width', `${width}px`);
    }

    // The window's start-up has run: it is shown as it stands now.
    show() {
        this.root.dataset.placed = '';
        delete this.root.dataset.starting;
        this.root.inert = false;
        this.root.dispatchEvent(new Event('lunafer:shown'));
    }

    // Every set repaints: the colour is applied each time, the text only when it changed, so a
    // screen reader hears a change once. `spoken` is what it hears of an announced text; `write`
    // puts the text into the control.
    setText(id, text, colour, onLight, onDark, spoken, write = writeText) {
        const el = this.controls.get(id);
        if (!el) {
            return;
        }
        if (el.textContent !== text) {
            write(el, text);
            markLanguage(el, text);
            const live = this.announcers.get(id);
            if (live && spoken) {
                live.textContent = spoken;
                markLanguage(live, spoken);
            }
        }
        this.paint(el, colour, onLight, onDark);
    }

    // The dongle's own text, decoded by the program.
    setDeviceText(id, text, colour, onLight, onDark) {
        this.setText(id, asStaticText(text), colour, onLight, onDark, '', writeFirstLine);
    }

    // The colour the dialog's rule gives, and those of the same hue for more contrast on the
    // window's grey and on a dark high-contrast theme (the style sheet picks one); -1: none.
    paint(el, colour, onLight, onDark) {
        const colours = { '--lf-colour': colour, '--lf-colour-on-light': onLight, '--lf-colour-on-dark': onDark };
        for (const [property, value] of Object.entries(colours)) {
            if (value < 0) {
                el.style.removeProperty(property);
            } else {
                el.style.setProperty(property, cssColour(value));
            }
        }
    }

    // A control's text now, or null.
    textOf(id) {
        return this.controls.get(id)?.textContent ?? null;
    }

    hide(id) {
        const el = this.controls.get(id);
        if (el) {
            el.hidden = true;
        }
    }

    setFont(id, fontFamily, fontSize) {
        const el = this.controls.get(id);
        if (el) {
            el.style.fontFamily = fontFamily;
            el.style.fontSize = fontSize;
        }
    }
}
