// The page around the window: the buttons that choose what the window runs on, the notices, the
// recordings the user opens, drops or saves, and the start of the program. It reads navigator.hid
// when it starts and at each use, never before.
const DONGLE_FILTER = Object.freeze({ vendorId: 0x1fc9, productId: 0xe8d8 });
const MODE = Object.freeze({ WEBHID: 0, VIRTUAL: 1, REPLAY: 2 });
// The page reads a recording into memory to replay it: larger files are for lunaferctl --replay.
const MAX_RECORDING_BYTES = 64 * 1024 * 1024;

// The program's WebAssembly: fetched (index.html preloads it) and compiled off the main thread
// while the browser still runs the program's loader, rather than after the page has loaded.
const PROGRAM_WASM = 'lunafer-core.wasm';
const programModule = compileProgram();

function compileProgram() {
    const bytes = () =>
        fetch(PROGRAM_WASM, { credentials: 'same-origin' }).then((response) => {
            if (!response.ok) {
                throw new Error(`${PROGRAM_WASM}: ${response.status} ${response.statusText}`);
            }
            return response;
        });
    const streamed =
        typeof WebAssembly.compileStreaming === 'function'
            ? WebAssembly.compileStreaming(bytes())
            : Promise.reject(new Error('no streaming compile'));
    // A host that sends the file with another type than application/wasm: compiled from its bytes.
    const compiled = streamed.catch(() =>
        bytes()
            .then((response) => response.arrayBuffer())
            .then((buffer) => WebAssembly.compile(buffer)),
    );
    compiled.catch(() => {}); // said by the program's start, which waits for it
    return compiled;
}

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
        createLunaferCore({
            lunafer: { events: this.events, hid: this.hid, view: this.view, page: this },
            onAbort: stopped,
            // The module compiled since the page's scripts ran.
            instantiateWasm: (imports, ready) => {
                programModule
                    .then((module) => WebAssembly.instantiate(module, imports).then((instance) => ready(instance, module)))
                    .catch((e) => stopped(e?.message ?? e));
                return {};
            },
        }).then(undefined, (e) => stopped(e?.message ?? e));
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

document.addEventListener('DOMContentLoaded', () => new PageShell().start());
