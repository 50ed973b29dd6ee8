// The program's HID ports over navigator.hid. The WebAssembly side asks (hid/web/library_webhid.js)
// and awaits the answer; this side numbers the granted HIDDevice objects, opens and closes them,
// queues their input reports and bounds every wait. navigator.hid is read at each use, never kept,
// so whatever the page was given before it loaded is what it uses.

// What an input report queue holds before the oldest report is dropped: the native ports'
// input buffers (32 on Windows) hold as much.
const INPUT_REPORT_QUEUE_CAPACITY = 32;
// What DecodeListing (webhid_interfaces.h) takes at most.
const MAX_LISTED_INTERFACES = 64;
const MAX_COLLECTIONS = 64;
const READ_GONE = -1;
const READ_TIMED_OUT = -2;
// OpenError of hid/hid_system.h.
const OPEN_ERROR = Object.freeze({ NotFound: 1, PermissionDenied: 2, Busy: 3, Other: 4 });

class WebHidBridge {
    // `post(type, a, b, options)` queues a window event; `onOpenFailed(error)` tells the user.
    constructor(post, onOpenFailed) {
        this.post = post;
        this.onOpenFailed = onOpenFailed;
        this.active = false;
        this.numbers = new WeakMap(); // HIDDevice -> number
        this.devices = new Map(); // number -> HIDDevice
        this.nextNumber = 1;
        this.handles = new Map(); // handle -> open device state
        this.nextHandle = 1;
        this.closing = new Map(); // HIDDevice -> promise of its close()
        this.arrivalPending = false;
    }

    get hid() {
        return typeof navigator !== 'undefined' ? navigator.hid : undefined;
    }

    // Listens to the browser's connect and disconnect events for as long as the page lives.
    start() {
        const hid = this.hid;
        if (!hid) {
            return false;
        }
        hid.addEventListener('connect', () => this.arrived());
        hid.addEventListener('disconnect', (e) => this.removed(e.device));
        return true;
    }

    activate(on) {
        this.active = on;
        this.arrivalPending = false;
        if (!on) {
            for (const handle of [...this.handles.keys()]) {
                this.close(handle);
            }
        }
    }

    // A grant or a connect: one arrival until the program has looked at the interfaces again, as
    // a dongle's interfaces each fire their own event.
    arrived() {
        if (!this.active || this.arrivalPending) {
            return;
        }
        this.arrivalPending = true;
        this.post(PageEvent.DEVICE_CHANGE, DEVICE_ARRIVAL);
    }

    removed(device) {
        for (const state of this.handles.values()) {
            if (state.device === device) {
                this.breakHandle(state);
            }
        }
        if (this.active) {
            this.post(PageEvent.DEVICE_CHANGE, DEVICE_REMOVAL, 0, { coalesce: true });
        }
    }

    numberOf(device) {
        let number = this.numbers.get(device);
        if (number === undefined) {
            number = this.nextNumber++;
            this.numbers.set(device, number);
        }
        this.devices.set(number, device);
        return number;
    }

    // The granted interfaces as numbers (see DecodeListing in webhid_interfaces.h), each
    // interface's own, or null when the browser refused the listing.
    async list() {
        this.arrivalPending = false;
        const hid = this.hid;
        if (!hid) {
            return [];
        }
        let devices;
        try {
            devices = await hid.getDevices();
        } catch (e) {
            return null;
        }
        this.devices.clear();
        return devices.map((device) => {
            const collections = Array.from(device.collections ?? []).slice(0, MAX_COLLECTIONS);
            const words = [this.numberOf(device), device.vendorId & 0xffff, device.productId & 0xffff, collections.length];
            for (const collection of collections) {
                const ids = [...new Set(outputReportIds(collection))];
                words.push((collection.usagePage ?? 0) & 0xffff, ids.length, ...ids);
            }
            return words;
        });
    }

    // The listing in at most `capacity` numbers: the count, then the interfaces that fit whole.
    async listing(capacity) {
        const interfaces = await this.list();
        if (interfaces === null) {
            return null;
        }
        const words = [0];
        for (const iface of interfaces.slice(0, MAX_LISTED_INTERFACES)) {
            if (words.length + iface.length > capacity) {
                break;
            }
            words.push(...iface);
            words[0] += 1;
        }
        return words;
    }

    async open(number) {
        const device = this.devices.get(number);
        if (!device) {
            return -OPEN_ERROR.NotFound;
        }
        await this.closing.get(device);
        try {
            if (!device.opened) {
                await device.open();
            }
        } catch (e) {
            this.onOpenFailed(e);
            return -(e?.name === 'NotFoundError' ? OPEN_ERROR.NotFound : e?.name === 'InvalidStateError' ? OPEN_ERROR.Busy : OPEN_ERROR.PermissionDenied);
        }
        const state = { device, queue: [], waiter: null, broken: false, writePending: false };
        state.listener = (e) => this.received(state, e);
        device.addEventListener('inputreport', state.listener);
        const handle = this.nextHandle++;
        this.handles.set(handle, state);
        return handle;
    }

    close(handle) {
        const state = this.handles.get(handle);
        if (!state) {
            return;
        }
        this.handles.delete(handle);
        state.device.removeEventListener('inputreport', state.listener);
        this.breakHandle(state);
        const device = state.device;
        if (device.opened && !this.closing.has(device)) {
            const closed = Promise.resolve()
                .then(() => device.close())
                .catch(() => {})
                .finally(() => this.closing.delete(device));
            this.closing.set(device, closed);
        }
    }

    breakHandle(state) {
        state.broken = true;
        state.queue.length = 0;
        this.wake(state, READ_GONE);
    }

    wake(state, result) {
        if (state.waiter) {
            const waiter = state.waiter;
            state.waiter = null;
            waiter(result);
        }
    }

    // An input report as the native ports read it: [report id, data...], at most 64 bytes.
    received(state, event) {
        if (state.broken) {
            return;
        }
        const data = new Uint8Array(event.data.buffer, event.data.byteOffset, event.data.byteLength);
        const report = new Uint8Array(Math.min(64, 1 + data.length));
        report[0] = event.reportId & 0xff;
        report.set(data.subarray(0, report.length - 1), 1);
        if (state.waiter) {
            this.wake(state, report);
            return;
        }
        state.queue.push(report);
        if (state.queue.length > INPUT_REPORT_QUEUE_CAPACITY) {
            state.queue.shift();
        }
    }

    // A report, or READ_GONE, or READ_TIMED_OUT after `timeoutMs` (negative: no limit).
    read(handle, timeoutMs) {
        const state = this.handles.get(handle);
        if (!state || state.broken) {
            return Promise.resolve(READ_GONE);
        }
        if (state.queue.length > 0) {
            return Promise.resolve(state.queue.shift());
        }
        if (timeoutMs === 0) {
            return Promise.resolve(READ_TIMED_OUT);
        }
        return new Promise((resolve) => {
            let timer = null;
            state.waiter = (result) => {
                clearTimeout(timer);
                resolve(result);
            };
            if (timeoutMs > 0) {
                timer = setTimeout(() => this.wake(state, READ_TIMED_OUT), timeoutMs);
            }
        });
    }

    // True when the browser took the report within `timeoutMs`. A write still pending then is left
    // to end on its own (WebHID cannot cancel it) and later writes fail at once until it has.
    async write(handle, report, timeoutMs) {
        const state = this.handles.get(handle);
        if (!state || state.broken || state.writePending) {
            return false;
        }
        let sent;
        try {
            sent = state.device.sendReport(report[0], report.slice(1));
        } catch (e) {
            return false;
        }
        state.writePending = true;
        const done = Promise.resolve(sent).then(
            () => true,
            () => false,
        );
        done.finally(() => {
            state.writePending = false;
        });
        if (timeoutMs < 0) {
            return done;
        }
        let timer;
        const bound = new Promise((resolve) => {
            timer = setTimeout(() => resolve(false), timeoutMs);
        });
        const result = await Promise.race([done, bound]);
        clearTimeout(timer);
        return result;
    }
}

// The output report ids a collection and the collections inside it declare.
function* outputReportIds(collection, depth = 0) {
    for (const report of collection.outputReports ?? []) {
        yield report.reportId & 0xff;
    }
    if (depth < 16) {
        for (const child of collection.children ?? []) {
            yield* outputReportIds(child, depth + 1);
        }
    }
}
