// The page around the window: the buttons that choose what the window runs on, the notices, the
// recordings the user opens, drops or saves, and the start of the program. It reads navigator.hid
// when it starts and at each use, never before.
const DONGLE_FILTER = Object.freeze({ vendorId: 0x1fc9, productId: 0xe8d8 });
const MODE = Object.freeze({ WEBHID: 0, VIRTUAL: 1, REPLAY: 2 });
// Where the page sends those whose browser cannot reach the dongle: the README's Install section,
// which the site ships.
const INSTALL_PAGE = 'install.html';
// The page reads a recording into memory to replay it: larger files are for lunaferctl --replay.
const MAX_RECORDING_BYTES = 64 * 1024 * 1024;

function twoDigits(n) {
    return String(n).padStart(2, '0');
}

class PageShell {
    constructor() {
        this.events = new EventQueue();
        this.hid = new WebHidBridge(
            (type, a, b, options) => this.events.post(type, a, b, options),
            (e) => this.openFailed(e),
            {
                onChange: () => this.notices?.update(),
                onListFailed: (e) =>
                    this.notices.event(
                        `The browser did not list the dongles granted to this page (${e?.name ?? 'Error'}: ${e?.message ?? e}). Reload the page; if that does not help, restart the browser.`,
                    ),
                onWriteStuck: () =>
                    this.notices.event(
                        'The browser has not finished sending a report to the dongle for a few seconds, so the window shows nothing new: unplug the dongle and plug it in again.',
                    ),
            },
        );
        const root = document.querySelector('main.window');
        this.view = new WindowView(root, this.events, (entry) => this.onMenuEntry(entry));
        this.notices = new PageNotices(document.querySelector('.page-bar'), this.view, this.hid, this.events);
        this.connectButton = document.querySelector('[data-action="connect"]');
        this.fileInput = document.querySelector('input[type="file"]');
        this.menuEntries = Object.fromEntries([...root.querySelectorAll('[data-entry]')].map((el) => [el.dataset.entry, el]));
        this.files = new Map();
        this.nextFile = 1;
        this.mode = MODE.WEBHID;
    }

    start() {
        if (this.hid.start()) {
            this.hid.claimAhead(); // the program's first session runs on the browser's dongles
        }
        this.connectButton.addEventListener('click', () => this.connect());
        document.querySelector('[data-action="virtual"]').addEventListener('click', () => this.events.post(PageEvent.USE_VIRTUAL_DONGLE));
        this.fileInput.addEventListener('change', () => {
            const file = this.fileInput.files?.[0];
            this.fileInput.value = '';
            if (file) {
                this.openRecording(file);
            }
        });
        document.addEventListener('dragover', (e) => {
            if (e.dataTransfer?.types.includes('Files')) {
                e.preventDefault();
                e.dataTransfer.dropEffect = 'copy';
            }
        });
        document.addEventListener('drop', (e) => {
            const file = e.dataTransfer?.files?.[0];
            if (file) {
                e.preventDefault();
                this.openRecording(file);
            }
        });
        this.markWebHidUnavailable();
        const stopped = (what) => this.notices.stopped(`The program has stopped (${what}). Reload the page to start it again.`);
        startProgram(
            { lunafer: { events: this.events, hid: this.hid, view: this.view, page: this }, onAbort: stopped },
            stopped,
            () => this.view.prepare(),
        ).then(undefined, (e) => stopped(e?.message ?? e));
        fitWindowToWidth(document.querySelector('main.window'));
        new OfflineCopy(document.querySelector('.page-bar')).start(document.querySelector('main.window'));
    }

    // Where WebHID cannot work the button cannot act, and says why and where it can.
    markWebHidUnavailable() {
        const cause = webHidUnavailable(this.hid.hid);
        if (!cause) {
            return;
        }
        this.notices.unavailable = cause;
        const why = element('span', '', cause.text);
        why.id = 'lf-connect-unavailable';
        why.hidden = true;
        this.connectButton.after(why);
        this.connectButton.setAttribute('aria-disabled', 'true');
        this.connectButton.setAttribute('aria-describedby', why.id);
        this.notices.update();
    }

    // From a click only: the browser shows its chooser for a user gesture alone. The dongle the
    // user picks is the one the window connects to.
    connect() {
        const hid = this.hid.hid;
        if (this.notices.unavailable || !hid) {
            if (this.mode !== MODE.WEBHID && this.notices.unavailable) {
                this.notices.event(this.notices.unavailable.text); // in WebHID's place, the notice says it
            }
            return;
        }
        hid.requestDevice({ filters: [DONGLE_FILTER] }).then(
            (devices) => {
                if (devices.length === 0) {
                    this.notices.event('No dongle was chosen.');
                    return;
                }
                this.hid.pickedInChooser(devices);
                if (this.mode !== MODE.WEBHID) {
                    this.events.post(PageEvent.USE_WEBHID);
                }
            },
            (e) => this.notices.event(`The browser did not grant a dongle (${e?.name ?? 'Error'}: ${e?.message ?? e}).`),
        );
    }

    openFailed(e) {
        this.notices.event(
            e?.name === 'TimeoutError'
                ? `${e.message} Unplug the dongle and plug it in again; close other programs that use it.`
                : `The browser could not open the dongle (${e?.name ?? 'Error'}: ${e?.message ?? e}). On Linux, install the udev rule 60-lunafer.rules (see the README) and plug the dongle in again; close other programs and tabs that use the dongle.`,
        );
    }

    onMenuEntry(entry) {
        if (this.notices.menuEntry(entry)) {
            return;
        }
        switch (entry) {
            case 'open':
                this.fileInput.click();
                break;
            case 'save':
                this.events.post(PageEvent.SAVE_RECORDING);
                break;
            case 'unplug':
                this.events.post(PageEvent.UNPLUG_VIRTUAL_DONGLE);
                break;
            case 'plug':
                this.events.post(PageEvent.PLUG_VIRTUAL_DONGLE);
                break;
        }
    }

    // The program takes the file, or says why the page refused it: it names the file in the
    // notice by its own rule for names the user gave, so that no character of one reorders it.
    async openRecording(file) {
        const token = this.nextFile++;
        const refused = (refusal) => ({ name: file.name, refusal });
        if (file.size > MAX_RECORDING_BYTES) {
            this.files.set(token, refused('is larger than 64 MiB: the page replays smaller recordings (lunaferctl --replay plays any).'));
        } else {
            try {
                this.files.set(token, { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) });
            } catch (e) {
                this.files.set(token, refused(`cannot be read (${e?.message ?? e}).`));
            }
        }
        this.events.post(PageEvent.OPEN_RECORDING, token);
    }

    // The program takes a file it was told of once.
    takeFile(token) {
        const file = this.files.get(token);
        this.files.delete(token);
        return file;
    }

    download(bytes) {
        const now = new Date();
        const stamp = `${now.getFullYear()}${twoDigits(now.getMonth() + 1)}${twoDigits(now.getDate())}-${twoDigits(now.getHours())}${twoDigits(now.getMinutes())}${twoDigits(now.getSeconds())}`;
        const link = document.createElement('a');
        link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
        link.download = `lunafer-${stamp}.hidrec`;
        document.body.append(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
    }

    setMode(mode) {
        this.mode = mode;
        const virtual = mode === MODE.VIRTUAL;
        this.menuEntries.unplug.hidden = !virtual;
        this.menuEntries.plug.hidden = !virtual;
        this.menuEntries.save.setAttribute('aria-disabled', String(mode === MODE.REPLAY));
        this.notices.setMode(mode);
    }

    setVirtualDonglePlugged(plugged) {
        this.menuEntries.unplug.setAttribute('aria-disabled', String(!plugged));
        this.menuEntries.plug.setAttribute('aria-disabled', String(plugged));
    }

    // The program's notice about its session.
    notice(text) {
        this.notices.sessionNotice(text);
    }
}

// Why WebHID cannot work in this page, and where it can: {text, actions}, or null.
function webHidUnavailable(hid) {
    if (hid) {
        return null;
    }
    const elsewhere = {
        label: 'The desktop programs for Linux and Windows, which need no browser',
        href: INSTALL_PAGE,
    };
    if (typeof window !== 'undefined' && !window.isSecureContext) {
        return {
            text: 'The browser offers WebHID, which reaches the dongle, only to secure pages: open this page over https, or on this computer as http://localhost/, in Chrome, Edge or another Chromium browser on a desktop computer. The virtual dongle works here too.',
            actions: [elsewhere],
        };
    }
    return {
        text: 'This browser cannot reach USB devices (it has no WebHID): open the page in Chrome, Edge or another Chromium browser on a desktop computer. The virtual dongle works here too.',
        actions: [elsewhere],
    };
}

afterFirstFrame(() => {
    if (!refusedFramed()) {
        new PageShell().start();
    }
});
