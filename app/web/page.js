// The page around the window: the buttons that choose what the window runs on, the notices, the
// recordings the user opens, drops or saves, and the start of the program. It reads navigator.hid
// when it starts and at each use, never before.
const DONGLE_FILTER = Object.freeze({ vendorId: 0x1fc9, productId: 0xe8d8 });
const MODE = Object.freeze({ WEBHID: 0, VIRTUAL: 1, REPLAY: 2 });
// The page reads a recording into memory to replay it: larger files are for lunaferctl --replay.
const MAX_RECORDING_BYTES = 64 * 1024 * 1024;

function twoDigits(n) {
    return String(n).padStart(2, '0');
}

class PageShell {
    constructor() {
        this.events = new EventQueue();
        this.hid = new WebHidBridge((type, a, b, options) => this.events.post(type, a, b, options), (e) => this.openFailed(e));
        const root = document.querySelector('main.window');
        this.view = new WindowView(root, this.events, (entry) => this.onMenuEntry(entry));
        this.noticeLine = document.querySelector('.notice');
        this.fileInput = document.querySelector('input[type="file"]');
        this.menuEntries = Object.fromEntries([...root.querySelectorAll('[data-entry]')].map((el) => [el.dataset.entry, el]));
        this.files = new Map();
        this.nextFile = 1;
        this.mode = MODE.WEBHID;
    }

    start() {
        const hasWebHid = this.hid.start();
        document.querySelector('[data-action="connect"]').addEventListener('click', () => this.connect());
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
        if (!hasWebHid) {
            this.notice(
                window.isSecureContext
                    ? 'This browser cannot reach USB devices (it has no WebHID): use Chrome, Edge or another Chromium browser on a desktop computer, or try it with the virtual dongle.'
                    : 'The browser offers WebHID only to secure pages: open this page over https or on localhost, or try it with the virtual dongle.',
            );
        }
        const stopped = (what) => this.notice(`The program has stopped (${what}). Reload the page to start it again.`);
        startProgram(
            { lunafer: { events: this.events, hid: this.hid, view: this.view, page: this }, onAbort: stopped },
            stopped,
            () => this.view.prepare(),
        ).then(undefined, (e) => stopped(e?.message ?? e));
        fitWindowToWidth(document.querySelector('main.window'));
        new OfflineCopy(document.querySelector('.page-bar')).start();
    }

    // From a click only: the browser shows its chooser for a user gesture alone.
    connect() {
        const hid = this.hid.hid;
        if (!hid) {
            this.notice('This browser cannot reach USB devices (it has no WebHID).');
            return;
        }
        hid.requestDevice({ filters: [DONGLE_FILTER] }).then(
            (devices) => {
                if (devices.length === 0) {
                    this.notice('No dongle was chosen.');
                } else if (this.mode === MODE.WEBHID) {
                    this.hid.arrived();
                } else {
                    this.events.post(PageEvent.USE_WEBHID);
                }
            },
            (e) => this.notice(`The browser did not grant a dongle (${e?.name ?? 'Error'}: ${e?.message ?? e}).`),
        );
    }

    openFailed(e) {
        this.notice(
            `The browser could not open the dongle (${e?.name ?? 'Error'}: ${e?.message ?? e}). On Linux, install the udev rule 60-lunafer.rules (see the README) and plug the dongle in again; close other programs and tabs that use the dongle.`,
        );
    }

    onMenuEntry(entry) {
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

    async openRecording(file) {
        if (file.size > MAX_RECORDING_BYTES) {
            this.notice(`${file.name} is larger than 64 MiB: the page replays smaller recordings (lunaferctl --replay plays any).`);
            return;
        }
        let bytes;
        try {
            bytes = new Uint8Array(await file.arrayBuffer());
        } catch (e) {
            this.notice(`${file.name} cannot be read (${e?.message ?? e}).`);
            return;
        }
        const token = this.nextFile++;
        this.files.set(token, { name: file.name, bytes });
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
        if (mode === MODE.WEBHID && this.hid.hid) {
            this.notice('The window uses the dongles you have granted this page. Press “Connect a dongle…” to grant one.');
        } else if (virtual) {
            this.notice('A virtual dongle runs in the page: press “Enter pairing mode” and watch the states. The window menu unplugs and plugs it.');
        }
    }

    setVirtualDonglePlugged(plugged) {
        this.menuEntries.unplug.setAttribute('aria-disabled', String(!plugged));
        this.menuEntries.plug.setAttribute('aria-disabled', String(plugged));
    }

    notice(text) {
        this.noticeLine.textContent = text;
    }
}

whenParsed(() => {
    if (!refusedFramed()) {
        new PageShell().start();
    }
});
