// The main window as page elements around its client area (client_area.js): the
// system menu, message boxes and the About box. Texts reach the page only as text (textContent),
// never as markup; styles are set through the CSSOM, which the page's policy allows.

// ControlKind of ui/dialog_template.h.
const CONTROL_KIND = Object.freeze({ PUSH_BUTTON: 0, DEF_PUSH_BUTTON: 1, LEFT_TEXT: 2, CENTRED_TEXT: 3, ICON: 4 });
// MessageIcon of ui/window_host.h.
const ICON_ERROR = 0x10;
// Local faces only: the status font's own face first, then the CJK sans faces systems ship.
const CJK_FALLBACK_FACES = ['Microsoft YaHei', 'PingFang SC', 'Hiragino Sans GB', 'Noto Sans CJK SC', 'Source Han Sans SC', 'WenQuanYi Micro Hei', 'Droid Sans Fallback'];

function element(tag, className, text) {
    const el = document.createElement(tag);
    if (className) {
        el.className = className;
    }
    if (text !== undefined) {
        el.textContent = text;
    }
    return el;
}

function place(el, x, y, width, height) {
    el.style.left = `${x}px`;
    el.style.top = `${y}px`;
    el.style.width = `${width}px`;
    el.style.height = `${height}px`;
}

// A menu text with its access-key marker ("&A") shown as an underlined letter.
function menuLabel(text) {
    const fragment = document.createDocumentFragment();
    let key = '';
    for (let i = 0; i < text.length; ++i) {
        if (text[i] === '&' && i + 1 < text.length) {
            ++i;
            if (text[i] !== '&' && !key) {
                key = text[i].toLowerCase();
                fragment.append(element('span', 'access-key', text[i]));
                continue;
            }
        }
        fragment.append(text[i]);
    }
    return { fragment, key };
}

// The window's menu, where the system menu stands: a menu button and a list of entries, worked
// with the pointer or the keyboard (arrows, Home, End, Enter, Space, Esc, the underlined letters).
class WindowMenu {
    constructor(button, list, onChoose) {
        this.button = button;
        this.list = list;
        this.onChoose = onChoose;
        button.addEventListener('click', () => (this.isOpen ? this.close(true) : this.open(0)));
        button.addEventListener('keydown', (e) => {
            if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
                e.preventDefault();
                this.open(e.key === 'ArrowUp' ? -1 : 0);
            }
        });
        list.addEventListener('keydown', (e) => this.onKey(e));
        list.addEventListener('click', (e) => {
            const item = e.target.closest('[role="menuitem"]');
            if (item) {
                this.choose(item);
            }
        });
        document.addEventListener('pointerdown', (e) => {
            if (this.isOpen && !list.contains(e.target) && !button.contains(e.target)) {
                this.close(false);
            }
        });
        list.addEventListener('focusout', (e) => {
            if (this.isOpen && !list.contains(e.relatedTarget) && e.relatedTarget !== button && e.relatedTarget !== null) {
                this.close(false);
            }
        });
    }

    get isOpen() {
        return !this.list.hidden;
    }

    items() {
        return [...this.list.querySelectorAll('[role="menuitem"]')].filter((item) => !item.hidden);
    }

    open(at) {
        this.list.hidden = false;
        this.button.setAttribute('aria-expanded', 'true');
        const items = this.items();
        this.focusItem(items[(at + items.length) % items.length]);
    }

    close(giveFocusBack) {
        this.list.hidden = true;
        this.button.setAttribute('aria-expanded', 'false');
        if (giveFocusBack) {
            this.button.focus();
        }
    }

    focusItem(item) {
        for (const other of this.items()) {
            other.tabIndex = other === item ? 0 : -1;
        }
        item?.focus();
    }

    choose(item) {
        if (item.getAttribute('aria-disabled') === 'true') {
            return;
        }
        this.close(true);
        this.onChoose(item);
    }

    onKey(e) {
        const items = this.items();
        const at = items.indexOf(document.activeElement);
        const moves = { ArrowDown: at + 1, ArrowUp: at - 1, Home: 0, End: items.length - 1 };
        if (e.key in moves) {
            e.preventDefault();
            this.focusItem(items[(moves[e.key] + items.length) % items.length]);
        } else if (e.key === 'Enter' || e.key === ' ') {
            e.preventDefault();
            if (at >= 0) {
                this.choose(items[at]);
            }
        } else if (e.key === 'Escape') {
            e.preventDefault();
            this.close(true);
        } else if (e.key === 'Tab') {
            this.close(false);
        } else if (e.key.length === 1 && !e.ctrlKey && !e.altKey && !e.metaKey) {
            const item = items.find((i) => i.dataset.accessKey === e.key.toLowerCase());
            if (item) {
                e.preventDefault();
                this.choose(item);
            }
        }
    }
}

class WindowView {
    // `root`: the page's window (main); `events`: the queue that clicks and closed boxes go to;
    // `onPageEntry(name)`: a choice of one of the page's own menu entries.
    constructor(root, events, onPageEntry) {
        this.root = root;
        this.events = events;
        this.area = new ClientArea(root, events);
        this.captionText = root.querySelector('.caption');
        this.nextBox = 1;
        this.about = null;
        // Fetched before it is needed, so that the About box shows its icon also once the network
        // is gone: once the window is shown and the page idle, not on the way to it.
        this.aboutIcon = new Image();
        this.aboutIcon.alt = 'Lunafer';
        const fetchIcon = () => (this.aboutIcon.src ||= 'lunafer.svg');
        root.addEventListener(
            'lunafer:shown',
            () => (window.requestIdleCallback ? requestIdleCallback(fetchIcon, { timeout: 1000 }) : setTimeout(fetchIcon, 0)),
            { once: true },
        );
        const list = root.querySelector('[role="menu"]');
        this.menuList = list;
        this.menu = new WindowMenu(root.querySelector('[data-action="menu"]'), list, (item) => {
            if (item.dataset.command) {
                events.post(PageEvent.SYS_COMMAND, Number(item.dataset.command));
            } else {
                onPageEntry(item.dataset.entry);
            }
        });
        root.addEventListener('keydown', (e) => {
            if ((e.key === 'F10' && e.shiftKey) || e.key === 'ContextMenu') {
                e.preventDefault();
                this.menu.open(0);
            }
        });
    }

    measureFont() {
        return this.area.measureFont();
    }

    prepare() {
        this.area.prepare();
    }

    reset(caption, width, height) {
        document.title = caption;
        this.captionText.textContent = caption;
        this.area.reset(width, height);
        this.menuList.querySelectorAll('.dialog-entry').forEach((entry) => entry.remove());
    }

    place(index, x, y, width, height) {
        this.area.place(index, x, y, width, height);
    }

    show() {
        this.area.show();
    }

    setText(id, text, colour, onLight, onDark, spoken) {
        this.area.setText(id, text, colour, onLight, onDark, spoken);
    }

    setDeviceText(id, text, colour, onLight, onDark) {
        this.area.setDeviceText(id, text, colour, onLight, onDark);
    }

    hide(id) {
        this.area.hide(id);
    }

    setFont(id, face, tenthsOfPoint) {
        const quoted = [face, ...CJK_FALLBACK_FACES].map((f) => `"${f.replace(/["\\]/g, '')}"`);
        this.area.setFont(id, [...quoted, 'sans-serif'].join(', '), `${tenthsOfPoint / 10}pt`);
    }

    addMenuSeparator() {
        const separator = element('li', 'menu-separator dialog-entry');
        separator.setAttribute('role', 'separator');
        this.menuList.append(separator);
    }

    addMenuItem(commandId, text) {
        const { fragment, key } = menuLabel(text);
        const item = element('li', 'menu-item dialog-entry');
        item.setAttribute('role', 'menuitem');
        item.tabIndex = -1;
        item.dataset.command = String(commandId);
        if (key) {
            item.dataset.accessKey = key;
        }
        item.append(fragment);
        markLanguage(item, text);
        this.menuList.append(item);
    }

    // A modal box that takes the focus and gives it back when it closes (unless the user has moved
    // it meanwhile); the queue hears of it.
    showModal(dialog, focus) {
        const number = this.nextBox++;
        const before = document.activeElement;
        this.menu.close(false);
        document.body.append(dialog);
        const close = () => dialog.close();
        dialog.addEventListener('keydown', (e) => {
            if (e.key === 'Enter') {
                e.preventDefault();
                close();
            }
        });
        dialog.addEventListener('close', () => {
            // The browser gave the focus back as the box closed, a task before this event: where
            // the user has moved it since, it stays.
            const at = document.activeElement;
            const lost = at === null || at === document.body || dialog.contains(at);
            dialog.remove();
            if (lost && before instanceof HTMLElement && before.isConnected && before !== document.body) {
                before.focus();
            }
            this.events.post(PageEvent.BOX_CLOSED, number);
        });
        dialog.showModal();
        focus.focus();
        return number;
    }

    openBox(text, caption, icon) {
        const number = this.nextBox;
        const dialog = element('dialog', 'box');
        const isError = icon === ICON_ERROR;
        dialog.setAttribute('role', 'alertdialog');
        dialog.setAttribute('aria-modal', 'true');
        dialog.dataset.icon = isError ? 'error' : 'warning';
        const title = element('h2', 'box-caption', caption);
        title.id = `lf-box-${number}-caption`;
        markLanguage(title, caption);
        const body = element('div', 'box-body');
        const image = boxIcon(dialog.dataset.icon);
        const message = element('p', 'box-text', text);
        message.id = `lf-box-${number}-text`;
        markLanguage(message, text);
        body.append(image, message);
        const buttons = element('div', 'box-buttons');
        const ok = element('button', 'button', 'OK');
        ok.type = 'button';
        ok.addEventListener('click', () => dialog.close());
        buttons.append(ok);
        dialog.setAttribute('aria-labelledby', title.id);
        dialog.setAttribute('aria-describedby', message.id);
        dialog.append(title, body, buttons);
        return this.showModal(dialog, ok);
    }

    beginAbout(caption, width, height) {
        const dialog = element('dialog', 'box about');
        dialog.setAttribute('aria-modal', 'true');
        const title = element('h2', 'box-caption', caption);
        title.id = `lf-about-${this.nextBox}-caption`;
        markLanguage(title, caption);
        const client = element('div', 'about-client');
        client.style.width = `${width}px`;
        client.style.height = `${height}px`;
        dialog.setAttribute('aria-labelledby', title.id);
        dialog.append(title, client);
        this.about = { dialog, client, button: null };
    }

    addAboutControl(c) {
        let el;
        if (c.kind === CONTROL_KIND.ICON) {
            el = this.aboutIcon;
            el.src ||= 'lunafer.svg';
            el.className = 'control icon';
        } else if (c.kind === CONTROL_KIND.PUSH_BUTTON || c.kind === CONTROL_KIND.DEF_PUSH_BUTTON) {
            el = element('button', 'control button', c.text);
            el.type = 'button';
            const dialog = this.about.dialog;
            el.addEventListener('click', () => dialog.close());
            this.about.button = el;
        } else {
            el = element('span', 'control label', c.text);
        }
        markLanguage(el, c.text);
        place(el, c.x, c.y, c.width, c.height);
        this.about.client.append(el);
    }

    // A control's text now, or null.
    textOf(id) {
        return this.area.textOf(id);
    }

    // The page's own entries of one group, `entries` [{name, text, disabled}] with access-key
    // markers ("&F") in their texts, before the dialog's entries; replaced only when they change.
    setPageEntries(group, entries) {
        const key = JSON.stringify(entries);
        const old = [...this.menuList.querySelectorAll(`[data-group="${group}"]`)];
        if (old.length > 0 ? old[0].dataset.groupKey === key : entries.length === 0) {
            return;
        }
        const focused = old.includes(document.activeElement);
        old.forEach((item) => item.remove());
        const before = this.menuList.querySelector('.dialog-entry');
        for (const entry of entries) {
            const { fragment, key: accessKey } = menuLabel(entry.text);
            const item = element('li', 'menu-item');
            item.setAttribute('role', 'menuitem');
            item.tabIndex = -1;
            item.dataset.entry = entry.name;
            item.dataset.group = group;
            item.dataset.groupKey = key;
            if (accessKey) {
                item.dataset.accessKey = accessKey;
            }
            if (entry.disabled) {
                item.setAttribute('aria-disabled', 'true');
            }
            item.append(fragment);
            markLanguage(item, entry.text);
            this.menuList.insertBefore(item, before);
        }
        if (focused && this.menu.isOpen) {
            this.menu.close(true); // the entry the focus was on has gone
        }
    }

    openAbout() {
        const { dialog, button } = this.about;
        const close = button ?? dialog;
        if (!button) {
            dialog.addEventListener('click', () => dialog.close());
        }
        dialog.addEventListener('close', () => {
            this.about = null;
        });
        return this.showModal(dialog, close);
    }
}
