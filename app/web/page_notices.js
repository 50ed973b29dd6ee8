// What the page bar says, and what the window menu offers, about the dongles. A notice describes
// the page's state now: what the window runs on, whether this tab has the dongles, which granted
// dongles are plugged in and which one the window uses, whether the browser's last listing failed
// and whether a write of the dongle is stuck. Every change of that state replaces it; a notice of
// something that happened (an open that failed, a chooser that gave nothing) lasts as long as the
// state it happened in, and the program's notices about its session as long as the session. The
// notice is shown when the program waits for its next event, never halfway through a handler.

// IDC_INFO_LINE2 and IDC_INFO_LINE1 (ui/resource_ids.h): what names a dongle, its serial number first.
const IDENTIFICATION_LINES = [1004, 1003];
const NO_IDENTIFICATION = 'Default'; // texts::DEFAULT: the line holds nothing from the dongle
const MAX_IDENTIFICATION_LENGTH = 48;
const MAX_NOTICE_ACTIONS = 4;
// C0 and C1 controls and the bidi controls (embeddings, overrides, isolates, marks).
const UNQUOTABLE = /[\u0000-\u001f\u007f-\u009f\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;
const DONGLE_ENTRIES = 'dongles';

const GRANT_TEXT = 'The window uses the dongles you have granted this page. Press “Connect a dongle…” to grant one.';
const VIRTUAL_TEXT =
    'A virtual dongle runs in the page: press “Enter pairing mode” and watch the states. The window menu unplugs and plugs it.';

class PageNotices {
    // `bar`: the page bar with its notice line; `view`: the window (its identification lines and
    // menu); `bridge`: the WebHID side; `events`: the program's queue, to show the state when it waits.
    constructor(bar, view, bridge, events) {
        this.line = bar.querySelector('.notice');
        this.actions = element('div', 'notice-actions');
        this.actions.hidden = true;
        this.line.after(this.actions);
        this.view = view;
        this.bridge = bridge;
        this.events = events;
        this.mode = null;
        this.unavailable = null; // {text, actions}: why WebHID cannot work here
        this.happened = null; // {text, key}: a notice of something that happened in state `key`
        this.session = ''; // the program's notice about its session
        this.fatal = '';
        this.identities = new WeakMap(); // HIDDevice -> what its identification lines said
        this.shownActions = '[]';
        events.onIdle = () => this.render();
    }

    setMode(mode) {
        this.mode = mode;
        this.session = '';
        this.update();
    }

    // Something happened that the user should hear of, in the state the page is in now.
    event(text) {
        this.happened = { text, key: this.stateKey() };
        this.update();
    }

    sessionNotice(text) {
        this.session = text;
        this.update();
    }

    stopped(text) {
        this.fatal = text;
        this.render();
    }

    // A change of state: shown now if the program waits, else when it next does.
    update() {
        if (this.events.idle || this.mode === null) {
            this.render();
        }
    }

    webHidMode() {
        return this.mode === MODE.WEBHID && !this.unavailable;
    }

    // The dongles plugged in, in the order the page first saw them: their numbers stay as they
    // are while they stay plugged in.
    dongles() {
        return [...this.bridge.dongles].sort((a, b) => this.bridge.numberFor(a) - this.bridge.numberFor(b));
    }

    stateKey() {
        const open = this.bridge.openDongle();
        return JSON.stringify([
            this.mode,
            this.bridge.ownership.state,
            open && this.bridge.numberFor(open),
            this.bridge.dongles.map((d) => this.bridge.numberFor(d)).sort((a, b) => a - b),
            this.bridge.listFailed,
            this.bridge.writeStuck,
        ]);
    }

    // "dongle 2 (“SN 4C-55-4E-41-46”)": its place among those plugged in, and what it said it is.
    nameOf(device, dongles) {
        const place = `dongle ${dongles.indexOf(device) + 1}`;
        const identity = this.identities.get(device);
        return identity ? `${place} (“${identity}”)` : place;
    }

    // What the open dongle's identification lines say, kept for when it is not open. The page's
    // own sentences quote it: its control and bidi characters become U+FFFD, and it stands in an
    // isolate, so that the dongle's text cannot reorder or break the sentence around it.
    noteIdentity(open) {
        for (const id of IDENTIFICATION_LINES) {
            const text = this.view.textOf(id)?.trim();
            if (text && text !== NO_IDENTIFICATION) {
                const shown = [...text.replace(UNQUOTABLE, '\ufffd')];
                const cut = shown.length > MAX_IDENTIFICATION_LENGTH ? [...shown.slice(0, MAX_IDENTIFICATION_LENGTH - 1), '…'] : shown;
                this.identities.set(open, `\u2068${cut.join('')}\u2069`);
                return;
            }
        }
    }

    // The notice of the state now: {text, actions: [{label, run} or {label, href}]}.
    stateNotice() {
        if (this.mode === MODE.VIRTUAL) {
            return { text: VIRTUAL_TEXT };
        }
        if (this.mode !== MODE.WEBHID) {
            return { text: '' };
        }
        if (this.unavailable) {
            return this.unavailable;
        }
        const takeOver = { label: 'Use the dongle in this tab', run: () => this.bridge.takeOver() };
        switch (this.bridge.ownership.state) {
            case OWNERSHIP.ELSEWHERE:
                return {
                    text: 'The dongle is in use in another tab of this browser. This tab takes it when that tab lets it go, or now:',
                    actions: [takeOver],
                };
            case OWNERSHIP.TAKEN:
                return {
                    text: 'Another tab of this browser took the dongle over: this tab has let it go and polls it no more.',
                    actions: [takeOver],
                };
            case OWNERSHIP.OWNED:
                break;
            default:
                return { text: '' };
        }
        const dongles = this.dongles();
        const open = this.bridge.openDongle();
        if (!open) {
            if (dongles.length === 0) {
                return { text: GRANT_TEXT };
            }
            return {
                text: `The window uses no dongle now; ${dongles.length === 1 ? 'a granted dongle is' : `${dongles.length} granted dongles are`} plugged in.`,
                actions: dongles.slice(0, MAX_NOTICE_ACTIONS).map((d) => ({
                    label: `Connect ${this.nameOf(d, dongles)}`,
                    run: () => this.bridge.use(d),
                })),
            };
        }
        if (dongles.length < 2) {
            return { text: '' };
        }
        return {
            text: `${dongles.length} granted dongles are plugged in: the window uses ${this.nameOf(open, dongles)}. The window menu switches to another one.`,
        };
    }

    // The window menu's entries for the dongles: forget the open one, use another one.
    dongleEntries() {
        if (!this.webHidMode() || !this.bridge.ownership.owned) {
            return [];
        }
        const dongles = this.dongles();
        const open = this.bridge.openDongle();
        const entries = [];
        if (open && typeof open.forget === 'function') {
            entries.push({ name: 'forget', text: '&Forget this dongle (revoke the page’s grant)' });
        }
        dongles.forEach((d, i) => {
            if (d !== open && i < 9) {
                const identity = this.identities.get(d)?.replaceAll('&', '&&');
                entries.push({ name: `use-${this.bridge.numberFor(d)}`, text: `Use dongle &${i + 1}${identity ? ` (“${identity}”)` : ''}` });
            }
        });
        return entries;
    }

    // A choice of one of the dongle entries; false for another entry.
    menuEntry(name) {
        if (name === 'forget') {
            const open = this.bridge.openDongle();
            if (open) {
                this.bridge.forget(open);
            }
            return true;
        }
        const use = /^use-(\d+)$/.exec(name);
        if (use) {
            const device = this.bridge.dongles.find((d) => this.bridge.numberFor(d) === Number(use[1]));
            if (device) {
                this.bridge.use(device);
            }
            return true;
        }
        return false;
    }

    render() {
        const open = this.bridge.openDongle();
        if (open && this.mode === MODE.WEBHID) {
            this.noteIdentity(open);
        }
        const state = this.fatal ? { text: this.fatal } : this.stateNotice();
        const happened = this.happened?.key === this.stateKey() ? this.happened.text : '';
        if (!happened) {
            this.happened = null;
        }
        const text = this.fatal || [happened, this.session, state.text].filter(Boolean).join(' ');
        if (this.line.textContent !== text) {
            this.line.textContent = text;
        }
        this.showActions(state.actions ?? []);
        this.view.setPageEntries(DONGLE_ENTRIES, this.fatal ? [] : this.dongleEntries());
    }

    // The notice's buttons and links, outside the live region: each a stop of the Tab key.
    showActions(actions) {
        const key = JSON.stringify(actions.map((a) => [a.label, a.href]));
        this.currentActions = actions;
        if (key === this.shownActions) {
            return;
        }
        this.shownActions = key;
        const hadFocus = this.actions.contains(document.activeElement);
        this.actions.replaceChildren(
            ...actions.map((action, i) => {
                if (action.href) {
                    const link = element('a', 'notice-link', action.label);
                    link.href = action.href;
                    link.target = '_blank';
                    link.rel = 'noopener';
                    return link;
                }
                const button = element('button', 'page-button', action.label);
                button.type = 'button';
                button.addEventListener('click', () => this.currentActions[i]?.run());
                return button;
            }),
        );
        this.actions.hidden = actions.length === 0;
        if (hadFocus) {
            // The button pressed has gone with the state it acted on: the focus goes to what
            // replaced it, to the notice that says the new state, or to the page bar's first button.
            const next = this.actions.querySelector('a, button');
            if (next) {
                next.focus();
            } else if (this.line.textContent) {
                this.line.tabIndex = -1;
                this.line.focus();
            } else {
                this.line.parentElement.querySelector('button')?.focus();
            }
        }
    }
}
