// The program's HID ports over navigator.hid. The WebAssembly side asks (hid/web/library_webhid.js)
// and awaits the answer; this side numbers the granted HIDDevice objects, opens and closes them,
// queues their input reports, bounds every wait, and holds the dongles for this tab alone
// (DongleOwnership). navigator.hid is read at each use, never kept, so whatever the page was given
// before it loaded is what it uses.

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
// Every browser call the program waits on ends within this (a write within the core's own bound):
// the program waits inside it, so a device whose open() never settles would hold the window.
const BROWSER_CALL_TIMEOUT_MS = 3000;
const TIMED_OUT = Symbol('timed out');

// The promise's outcome, or TIMED_OUT once `ms` have passed; a rejection is passed on.
function bounded(promise, ms) {
    let timer;
    const bound = new Promise((resolve) => {
        timer = setTimeout(() => resolve(TIMED_OUT), ms);
    });
    return Promise.race([promise, bound]).finally(() => clearTimeout(timer));
}

class WebHidBridge {
    // `post(type, a, b, options)` queues a window event; `onOpenFailed(error)`,
    // `onListFailed(error)` and `onWriteStuck()` tell the user; `onChange()` hears of every change
    // the page shows (which dongles are there, which is open, whether this tab has them);
    // `callTimeoutMs` bounds the browser's calls. What they were told of lasts as long as its
    // cause (`listFailed`, `writeStuck`): its end is a change too.
    constructor(post, onOpenFailed, { onChange = () => {}, onListFailed = () => {}, onWriteStuck = () => {}, callTimeoutMs = BROWSER_CALL_TIMEOUT_MS } = {}) {
        this.post = post;
        this.onOpenFailed = onOpenFailed;
        this.onListFailed = onListFailed;
        this.onWriteStuck = onWriteStuck;
        this.onChange = onChange;
        this.callTimeoutMs = callTimeoutMs;
        this.active = false;
        this.numbers = new WeakMap(); // HIDDevice -> number
        this.devices = new Map(); // number -> HIDDevice
        this.nextNumber = 1;
        this.handles = new Map(); // handle -> open device state
        this.nextHandle = 1;
        this.opening = new Map(); // HIDDevice -> its open() still running: {done, wanted}
        this.closing = new Map(); // HIDDevice -> promise of its close()
        this.arrivalPending = false;
        this.dongles = []; // the dongles' vendor interfaces as of the last listing, by the program's rule
        this.preferred = new Set(); // the interfaces the user picked last: listed first
        this.picked = new WeakMap(); // HIDDevice -> the interfaces picked with it
        this.listedWithoutOwning = false;
        this.pickedWhileInactive = false;
        this.claimedAhead = false;
        this.listFailed = false; // the last listing the browser was asked for did not come
        this.ownership = new DongleOwnership((state, before) => this.ownershipChanged(state, before));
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

    // Asks for the dongles before the program runs, whose first session is on them: the answer is
    // a round trip to the browser, which then overlaps the program's start; activate() takes it.
    claimAhead() {
        if (!this.active && this.ownership.state === OWNERSHIP.IDLE) {
            this.ownership.claim();
            this.claimedAhead = true;
        }
    }

    activate(on) {
        this.active = on;
        this.arrivalPending = false;
        if (on) {
            if (!this.claimedAhead || this.pickedWhileInactive) {
                this.ownership.claim(this.pickedWhileInactive);
            }
            this.claimedAhead = false;
            this.pickedWhileInactive = false;
        } else {
            this.claimedAhead = false;
            this.closeAll();
            this.dongles = [];
            this.ownership.release();
        }
        this.onChange();
    }

    closeAll() {
        for (const handle of [...this.handles.keys()]) {
            this.close(handle);
        }
    }

    ownershipChanged(state, before) {
        if (state === OWNERSHIP.TAKEN && before === OWNERSHIP.OWNED) {
            // Another tab has the dongles now: let go of them at once, and the window hears of it
            // as of a removal (the interfaces are no longer this tab's to list).
            this.closeAll();
            this.dongles = [];
            if (this.active) {
                this.post(PageEvent.DEVICE_CHANGE, DEVICE_REMOVAL, 0, { coalesce: true });
            }
        } else if (state === OWNERSHIP.OWNED && this.listedWithoutOwning) {
            // The window looked while another tab had them: it looks again now, as at an arrival.
            this.listedWithoutOwning = false;
            this.arrived();
        }
        this.onChange();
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
        if (this.dongles.includes(device)) {
            this.dongles = this.dongles.filter((d) => d !== device);
            this.onChange();
        }
        if (this.active) {
            this.post(PageEvent.DEVICE_CHANGE, DEVICE_REMOVAL, 0, { coalesce: true });
        }
    }

    // The user picked these interfaces in the browser's chooser: the window takes them first.
    pickedInChooser(devices) {
        const group = new Set(devices);
        for (const device of devices) {
            this.picked.set(device, group);
        }
        this.preferred = group;
        // The pick is the user's word to use the dongle in this tab, also where another has it.
        if (!this.active) {
            this.pickedWhileInactive = true;
        } else if (this.ownership.withheld) {
            this.ownership.takeOver();
        }
        this.arrived();
    }

    // The window connects to this dongle, as at an arrival.
    use(device) {
        this.preferred = this.picked.get(device) ?? new Set([device]);
        this.arrived();
    }

    takeOver() {
        this.ownership.takeOver();
    }

    // The dongle whose vendor interface the window has open, or null.
    openDongle() {
        for (const state of this.handles.values()) {
            if (!state.broken) {
                return state.device;
            }
        }
        return null;
    }

    // A write of the open dongle has not ended for longer than any browser call may take.
    get writeStuck() {
        return [...this.handles.values()].some((s) => s.stuckSaid && !s.broken);
    }

    // The device's number, or undefined before the page has listed it.
    numberFor(device) {
        return this.numbers.get(device);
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
    // interface's own, or null when the browser refused the listing or did not give it in time.
    // Another tab's dongles are not this tab's to list.
    async list() {
        this.arrivalPending = false;
        const hid = this.hid;
        if (!hid) {
            return [];
        }
        // Asked at once, beside the wait for the answer of which tab has the dongles: with none
        // granted to the page the listing is empty in every tab, and needs no such answer.
        const asked = bounded(Promise.resolve().then(() => hid.getDevices()), this.callTimeoutMs);
        asked.catch(() => {}); // said below
        const noneGranted = await asked.then((d) => d !== TIMED_OUT && d.length === 0, () => false);
        if (!noneGranted) {
            await bounded(this.ownership.settled, this.callTimeoutMs);
            if (this.ownership.withheld) {
                this.listedWithoutOwning = true;
                this.devices.clear();
                return [];
            }
        }
        let devices;
        try {
            devices = await asked;
        } catch (e) {
            this.listFailed = true;
            this.onListFailed(e);
            return null;
        }
        if (devices === TIMED_OUT) {
            this.listFailed = true;
            this.onListFailed({ name: 'TimeoutError', message: `no answer within ${this.callTimeoutMs / 1000} s` });
            return null;
        }
        if (this.listFailed) {
            this.listFailed = false;
            this.onChange();
        }
        if (this.ownership.withheld) {
            return []; // taken over while the browser answered
        }
        this.devices.clear();
        // The pick first, as the program opens the first dongle that opens.
        const first = devices.filter((d) => this.preferred.has(d));
        return [...first, ...devices.filter((d) => !this.preferred.has(d))].map((device) => {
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

    // The program's word on the last listing: these numbers are the dongles' vendor interfaces.
    markDongles(numbers) {
        this.dongles = numbers.map((n) => this.devices.get(n)).filter(Boolean);
        this.onChange();
    }

    async open(number) {
        const device = this.devices.get(number);
        if (!device) {
            return -OPEN_ERROR.NotFound;
        }
        if (this.ownership.withheld) {
            return -OPEN_ERROR.Busy;
        }
        await bounded(this.closing.get(device), this.callTimeoutMs);
        const running = device.opened ? null : this.opened(device);
        let outcome;
        try {
            outcome = running && (await bounded(running.done, this.callTimeoutMs));
        } catch (e) {
            this.onOpenFailed(e);
            return -(e?.name === 'NotFoundError' ? OPEN_ERROR.NotFound : e?.name === 'InvalidStateError' ? OPEN_ERROR.Busy : OPEN_ERROR.PermissionDenied);
        }
        if (outcome === TIMED_OUT) {
            // As a device that does not open: the program goes on, and the open, should it end
            // later, is undone.
            running.wanted = false;
            if (device.opened && !this.isOpenHere(device)) {
                this.closeDevice(device); // it opened as the bound passed
            }
            this.onOpenFailed({ name: 'TimeoutError', message: `The browser did not open the dongle within ${this.callTimeoutMs / 1000} s.` });
            return -OPEN_ERROR.Other;
        }
        if (this.ownership.withheld) {
            this.closeDevice(device); // taken over while it opened
            return -OPEN_ERROR.Busy;
        }
        const state = { device, queue: [], waiter: null, broken: false, writePending: false, writeStarted: 0, stuckSaid: false };
        state.listener = (e) => this.received(state, e);
        device.addEventListener('inputreport', state.listener);
        const handle = this.nextHandle++;
        this.handles.set(handle, state);
        // The dongle in use is the one an arrival opens again.
        this.preferred = this.picked.get(device) ?? new Set([device]);
        this.onChange();
        return handle;
    }

    // The device's open(), one at a time: an open still running from before is awaited again. One
    // that ends after its caller gave up on it is undone.
    opened(device) {
        let running = this.opening.get(device);
        if (!running) {
            running = { wanted: true };
            running.done = Promise.resolve()
                .then(() => device.open())
                .finally(() => this.opening.delete(device));
            running.done.then(
                () => {
                    if (!running.wanted && !this.isOpenHere(device)) {
                        this.closeDevice(device);
                    }
                },
                () => {},
            );
            this.opening.set(device, running);
        }
        running.wanted = true;
        return running;
    }

    isOpenHere(device) {
        return [...this.handles.values()].some((s) => s.device === device);
    }

    close(handle) {
        const state = this.handles.get(handle);
        if (!state) {
            return;
        }
        this.handles.delete(handle);
        state.device.removeEventListener('inputreport', state.listener);
        this.breakHandle(state);
        this.closeDevice(state.device);
        this.onChange();
    }

    closeDevice(device) {
        if (device.opened && !this.closing.has(device)) {
            const closed = Promise.resolve()
                .then(() => device.close())
                .catch(() => {})
                .finally(() => this.closing.delete(device));
            this.closing.set(device, closed);
        }
    }

    // Revokes the page's grant of this dongle (and of the interfaces picked with it); the window
    // then hears of a removal, as when it is pulled out.
    async forget(device) {
        for (const state of this.handles.values()) {
            if (state.device === device) {
                this.breakHandle(state);
            }
        }
        const group = [...(this.picked.get(device) ?? [device])];
        const forgotten = Promise.allSettled(group.map((d) => Promise.resolve().then(() => d.forget())));
        await bounded(forgotten, this.callTimeoutMs);
        this.preferred.delete(device);
        this.dongles = this.dongles.filter((d) => d !== device);
        this.onChange();
        if (this.active) {
            this.post(PageEvent.DEVICE_CHANGE, DEVICE_REMOVAL, 0, { coalesce: true });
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

    // True when the browser took the report within `timeoutMs` (negative: the bound of every
    // browser call). A write still pending then is left to end on its own (WebHID cannot cancel
    // it) and later writes fail at once until it has.
    async write(handle, report, timeoutMs) {
        const state = this.handles.get(handle);
        if (!state || state.broken) {
            return false;
        }
        // A request's reply comes after it: what waits in the queue answers earlier requests (a
        // reply that came after its read gave up) and would be read as this one's. The queue is
        // the page's; the core reads past stale replies of other commands (AwaitReply), not past
        // one of the same command, as a poll's reply read a tick late would be.
        state.queue.length = 0;
        if (state.writePending) {
            // One that has not ended for as long as any browser call may take: the user hears of
            // it once, for the window can show nothing new until it ends.
            if (!state.stuckSaid && Date.now() - state.writeStarted > this.callTimeoutMs) {
                state.stuckSaid = true;
                this.onWriteStuck();
            }
            return false;
        }
        let sent;
        try {
            sent = state.device.sendReport(report[0], report.slice(1));
        } catch (e) {
            return false;
        }
        state.writePending = true;
        state.writeStarted = Date.now();
        const done = Promise.resolve(sent).then(
            () => true,
            () => false,
        );
        done.finally(() => {
            const said = state.stuckSaid;
            state.writePending = false;
            state.stuckSaid = false;
            if (said) {
                this.onChange(); // the window shows what is new again
            }
        });
        const result = await bounded(done, timeoutMs < 0 ? this.callTimeoutMs : timeoutMs);
        return result === true;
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
