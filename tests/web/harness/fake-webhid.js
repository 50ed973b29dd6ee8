// navigator.hid as Chrome gives it, backed by dongle models, for the page in headless Chromium
// (whose own chooser cannot be driven). Injected before the page's scripts; the tests steer it
// through window.__fakeHid. Errors carry Chrome's names and messages.
(function (root) {
    'use strict';

    const { DongleModel } = root.LunaferDongleModel;
    const DONGLE_VID = 0x1fc9;
    const DONGLE_PID = 0xe8d8;

    function domError(name, message) {
        return new DOMException(message, name);
    }
    const requestPrefix = "Failed to execute 'requestDevice' on 'HID': ";
    const sendPrefix = "Failed to execute 'sendReport' on 'HIDDevice': ";
    const ERR = {
        gesture: () =>
            domError('SecurityError', requestPrefix + 'Must be handling a user gesture to show a permission request.'),
        openFirst: () => domError('InvalidStateError', 'The device must be opened first.'),
        alreadyOpen: () => domError('InvalidStateError', 'The device is already open.'),
        inProgress: () => domError('InvalidStateError', 'An open() or close() task is in progress.'),
        openFailed: () => domError('NotAllowedError', 'Failed to open the device.'),
        writeFailed: () => domError('NotAllowedError', 'Failed to write the report.'),
        featureFailed: () => domError('NotAllowedError', 'Failed to receive the feature report.'),
        policy: () => domError('SecurityError', requestPrefix + 'Access to the feature "hid" is disallowed by permissions policy.'),
    };

    const report = (id, bits, count) => ({ reportId: id, items: [{ reportSize: bits, reportCount: count }] });
    function collection(usagePage, usage, inputs, outputs) {
        return {
            usagePage,
            usage,
            type: 1,
            children: [],
            inputReports: inputs,
            outputReports: outputs,
            featureReports: [],
        };
    }
    // The dongle's three interfaces as the browser describes them: the keyboard (boot keyboard,
    // no report id), the media and system keys, and the vendor interface with report id 1.
    const DONGLE_INTERFACES = [
        { name: 'keyboard', collections: [collection(0x0001, 0x0006, [report(0, 8, 8)], [report(0, 1, 5)])] },
        {
            name: 'keys',
            collections: [
                collection(0x000c, 0x0001, [report(2, 16, 1)], []),
                collection(0x0001, 0x0080, [report(3, 8, 1)], []),
            ],
        },
        { name: 'vendor', collections: [collection(0xff00, 0x0001, [report(1, 8, 63)], [report(1, 8, 63)])] },
    ];
    const FOREIGN_INTERFACES = [
        { name: 'mouse', collections: [collection(0x0001, 0x0002, [report(1, 8, 7)], [])] },
        { name: 'vendor', collections: [collection(0xff00, 0x0001, [report(1, 8, 63)], [report(1, 8, 63)])] },
    ];

    const log = []; // what the page did, in order: {at, what, device, iface, ...}
    const note = (entry) => {
        entry.at = performance.now();
        log.push(entry);
        return entry;
    };
    const hex = (bytes) => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');

    const physical = new Map(); // key -> physical device
    let chooser = null; // the open chooser: {filters, resolve}
    let nextPick; // what the user picks in the next chooser: an array of keys, 'cancel' or 'refuse'

    class HIDConnectionEvent extends Event {
        #device;
        constructor(type, init) {
            super(type, init);
            this.#device = init.device;
        }
        get device() {
            return this.#device;
        }
    }

    class HIDInputReportEvent extends Event {
        #device;
        #reportId;
        #data;
        constructor(type, init) {
            super(type, init);
            this.#device = init.device;
            this.#reportId = init.reportId;
            this.#data = init.data;
        }
        get device() {
            return this.#device;
        }
        get reportId() {
            return this.#reportId;
        }
        get data() {
            return this.#data;
        }
    }

    function handlerAttribute(proto, name) {
        const key = Symbol(name);
        Object.defineProperty(proto, 'on' + name, {
            configurable: true,
            enumerable: true,
            get() {
                return this[key] ?? null;
            },
            set(fn) {
                if (this[key]) {
                    this.removeEventListener(name, this[key]);
                }
                this[key] = typeof fn === 'function' ? fn : null;
                if (this[key]) {
                    this.addEventListener(name, this[key]);
                }
            },
        });
    }

    function asBytes(data) {
        if (data instanceof ArrayBuffer) {
            return new Uint8Array(data.slice(0));
        }
        if (ArrayBuffer.isView(data)) {
            return new Uint8Array(data.buffer.slice(data.byteOffset, data.byteOffset + data.byteLength));
        }
        throw new TypeError(sendPrefix + "parameter 2 is not of type '(ArrayBuffer or ArrayBufferView)'.");
    }

    function asOctet(value) {
        const n = Number(value);
        if (!Number.isFinite(n) || Math.trunc(n) < 0 || Math.trunc(n) > 255) {
            throw new TypeError(sendPrefix + "Value is outside the 'octet' value range.");
        }
        return Math.trunc(n);
    }

    const later = (ms, fn) => setTimeout(fn, ms);

    // Each HIDDevice's state, out of the page's reach so that the object shows only Chrome's members.
    const state = new WeakMap();
    const where = (d) => ({ device: state.get(d).dev.key, iface: state.get(d).iface.name });
    const isVendor = (d) => state.get(d).iface.name === 'vendor';
    function matches(d, filter) {
        const c = state.get(d).iface.collections;
        return (
            (filter.vendorId === undefined || filter.vendorId === d.vendorId) &&
            (filter.productId === undefined || filter.productId === d.productId) &&
            (filter.usagePage === undefined || c.some((x) => x.usagePage === filter.usagePage)) &&
            (filter.usage === undefined || c.some((x) => x.usage === filter.usage))
        );
    }
    function lose(d) {
        state.get(d).opened = false;
        state.get(d).busy = false;
    }
    // An input report from the device; the browser hands it on only while the device is open.
    function deliver(d, reportId, data) {
        if (!state.get(d).opened) {
            return false;
        }
        const copy = Uint8Array.from(data);
        note(Object.assign({ what: 'input', reportId, length: copy.length, bytes: hex(copy) }, where(d)));
        d.dispatchEvent(
            new HIDInputReportEvent('inputreport', { device: d, reportId, data: new DataView(copy.buffer) }),
        );
        // A dongle pulled out just after it sent this report.
        const dev = state.get(d).dev;
        if (dev.unplugAfterInputs > 0 && --dev.unplugAfterInputs === 0) {
            later(0, () => control.unplug(dev.key));
        }
        return true;
    }

    class HIDDevice extends EventTarget {
        constructor(dev, iface) {
            super();
            state.set(this, { dev, iface, opened: false, busy: false });
        }
        get opened() {
            return state.get(this).opened;
        }
        get vendorId() {
            return state.get(this).dev.vendorId;
        }
        get productId() {
            return state.get(this).dev.productId;
        }
        get productName() {
            return state.get(this).dev.productName;
        }
        get collections() {
            return structuredClone(state.get(this).iface.collections);
        }
        open() {
            const s = state.get(this);
            note(Object.assign({ what: 'open' }, where(this)));
            if (s.busy) {
                return Promise.reject(ERR.inProgress());
            }
            if (s.opened) {
                return Promise.reject(ERR.alreadyOpen());
            }
            s.busy = true;
            if (s.dev.openFails === 'hang') {
                note(Object.assign({ what: 'open-hangs' }, where(this)));
                return new Promise(() => {}); // an open() the browser never settles
            }
            return new Promise((resolve, reject) => {
                later(2, () => {
                    s.busy = false;
                    if (!s.dev.present || !s.dev.devices.includes(this) || s.dev.openFails) {
                        note(Object.assign({ what: 'open-failed' }, where(this)));
                        reject(ERR.openFailed());
                        return;
                    }
                    s.opened = true;
                    resolve();
                });
            });
        }
        close() {
            const s = state.get(this);
            note(Object.assign({ what: 'close' }, where(this)));
            if (s.busy) {
                return Promise.reject(ERR.inProgress());
            }
            s.busy = true;
            return new Promise((resolve) => {
                later(1, () => {
                    s.busy = false;
                    s.opened = false;
                    resolve();
                });
            });
        }
        forget() {
            const s = state.get(this);
            note(Object.assign({ what: 'forget' }, where(this)));
            s.dev.granted = false;
            s.opened = false;
            return Promise.resolve();
        }
        sendReport(reportId, data) {
            const s = state.get(this);
            if (arguments.length < 2) {
                return Promise.reject(
                    new TypeError(sendPrefix + `2 arguments required, but only ${arguments.length} present.`),
                );
            }
            let id;
            let bytes;
            try {
                id = asOctet(reportId);
                bytes = asBytes(data);
            } catch (e) {
                return Promise.reject(e);
            }
            const entry = Object.assign(
                { what: 'send', reportId: id, length: bytes.length, bytes: hex(bytes) },
                where(this),
            );
            note(entry);
            if (s.busy) {
                entry.outcome = 'in-progress';
                return Promise.reject(ERR.inProgress());
            }
            if (!s.opened) {
                entry.outcome = 'not-open';
                return Promise.reject(ERR.openFirst());
            }
            const declared = s.iface.collections.some((c) => c.outputReports.some((r) => r.reportId === id));
            const dev = s.dev;
            const fault = dev.writeFaults.length > 0 ? dev.writeFaults.shift() : null;
            return new Promise((resolve, reject) => {
                later(typeof fault === 'number' ? fault : dev.writeDelayMs, () => {
                    if (fault === 'hang') {
                        entry.outcome = 'hangs';
                        dev.hungWrites.push(reject);
                        return;
                    }
                    if (!s.opened || !declared || bytes.length > 63 || fault === 'reject') {
                        entry.outcome = 'rejected';
                        reject(ERR.writeFailed());
                        return;
                    }
                    entry.outcome = 'ok';
                    resolve();
                    if (dev.model && isVendor(this)) {
                        if (dev.shared && !dev.shared.hostsModel) {
                            dev.shared.channel.postMessage({ kind: 'send', key: dev.key, reportId: id, bytes });
                        } else {
                            answer(dev, id, bytes);
                        }
                    }
                });
            });
        }
        sendFeatureReport() {
            note(Object.assign({ what: 'send-feature' }, where(this)));
            return Promise.reject(state.get(this).opened ? ERR.writeFailed() : ERR.openFirst());
        }
        receiveFeatureReport() {
            note(Object.assign({ what: 'receive-feature' }, where(this)));
            return Promise.reject(state.get(this).opened ? ERR.featureFailed() : ERR.openFirst());
        }
    }
    handlerAttribute(HIDDevice.prototype, 'inputreport');

    function fire(type, device) {
        hid.dispatchEvent(new HIDConnectionEvent(type, { device }));
    }

    function checkFilters(options) {
        if (options === undefined) {
            throw new TypeError(requestPrefix + '1 argument required, but only 0 present.');
        }
        if (options === null || typeof options !== 'object' || options.filters === undefined) {
            throw new TypeError(
                requestPrefix +
                    "Failed to read the 'filters' property from 'HIDDeviceRequestOptions': Required member is undefined.",
            );
        }
        for (const f of options.filters) {
            if (
                f.vendorId === undefined &&
                f.productId === undefined &&
                f.usagePage === undefined &&
                f.usage === undefined
            ) {
                throw new TypeError(requestPrefix + 'A filter must provide a property to filter by.');
            }
            if (f.productId !== undefined && f.vendorId === undefined) {
                throw new TypeError(requestPrefix + 'A filter containing a productId must also contain a vendorId.');
            }
            if (f.usage !== undefined && f.usagePage === undefined) {
                throw new TypeError(requestPrefix + 'A filter containing a usage must also contain a usagePage.');
            }
        }
    }

    const granted = () => [...physical.values()].filter((d) => d.present && d.granted);

    // The model's replies to a report, delivered to this tab's open vendor interface and, for a
    // dongle shared with other tabs, to theirs: the browser hands every input report to every tab
    // that has the device open.
    function answer(dev, reportId, bytes) {
        const replies = dev.model.receive(reportId, bytes);
        later(dev.replyDelayMs, () =>
            replies.forEach((r) => {
                const vendor = dev.devices.find(isVendor);
                if (vendor) {
                    deliver(vendor, r.reportId, r.data);
                }
                dev.shared?.channel.postMessage({ kind: 'input', key: dev.key, reportId: r.reportId, data: r.data });
            }),
        );
    }

    let getDevicesHangs = false;

    class HID extends EventTarget {
        getDevices() {
            note({ what: 'getDevices' });
            if (getDevicesHangs) {
                note({ what: 'getDevices-hangs' });
                return new Promise(() => {});
            }
            return new Promise((resolve) => later(1, () => resolve(granted().flatMap((d) => d.devices))));
        }
        requestDevice(options) {
            const active = navigator.userActivation.isActive;
            note({
                what: 'requestDevice',
                active,
                filters: options && options.filters ? structuredClone(options.filters) : null,
            });
            try {
                if (options === undefined) {
                    checkFilters(options);
                }
                if (!active) {
                    return Promise.reject(ERR.gesture());
                }
                checkFilters(options);
            } catch (e) {
                return Promise.reject(e);
            }
            const filters = options.filters;
            const fits = (dev) =>
                dev.present && dev.devices.some((d) => filters.length === 0 || filters.some((f) => matches(d, f)));
            return new Promise((resolve, reject) => {
                chooser = {
                    candidates: [...physical.values()].filter(fits).map((d) => d.key),
                    pick(keys) {
                        chooser = null;
                        if (keys === 'cancel') {
                            note({ what: 'chooser-cancelled' });
                            resolve([]);
                            return;
                        }
                        if (keys === 'refuse') {
                            note({ what: 'chooser-refused' });
                            reject(ERR.policy());
                            return;
                        }
                        const chosen = keys.map((k) => physical.get(k)).filter((d) => d && fits(d));
                        chosen.forEach((d) => {
                            d.granted = true;
                        });
                        note({ what: 'chooser-picked', keys: chosen.map((d) => d.key) });
                        resolve(
                            chosen.flatMap((d) =>
                                d.devices.filter((x) => filters.length === 0 || filters.some((f) => matches(x, f))),
                            ),
                        );
                    },
                };
                if (nextPick !== undefined) {
                    const pick = nextPick;
                    nextPick = undefined;
                    later(5, () => chooser && chooser.pick(pick));
                }
            });
        }
    }
    handlerAttribute(HID.prototype, 'connect');
    handlerAttribute(HID.prototype, 'disconnect');

    const hid = new HID();
    Object.defineProperty(Navigator.prototype, 'hid', { configurable: true, enumerable: true, get: () => hid });
    for (const [name, value] of Object.entries({ HID, HIDDevice, HIDConnectionEvent, HIDInputReportEvent })) {
        Object.defineProperty(root, name, { configurable: true, writable: true, enumerable: false, value });
    }

    function makeDevices(dev) {
        dev.devices = dev.interfaces.map((iface) => new HIDDevice(dev, iface));
    }

    function add(key, options, interfaces) {
        if (physical.has(key)) {
            throw new Error(`a device ${key} is there already`);
        }
        const dev = {
            key,
            vendorId: options.vendorId ?? DONGLE_VID,
            productId: options.productId ?? DONGLE_PID,
            productName: options.productName ?? 'USB Receiver',
            serial: options.serial ?? true,
            present: options.present ?? true,
            granted: options.granted ?? true,
            openFails: false,
            unplugAfterInputs: 0, // set: pulled out after that many input reports
            writeDelayMs: options.writeDelayMs ?? 1,
            replyDelayMs: options.replyDelayMs ?? 2,
            writeFaults: [],
            hungWrites: [],
            interfaces: options.interfaces ? interfaces.filter((i) => options.interfaces.includes(i.name)) : interfaces,
            model: interfaces === DONGLE_INTERFACES ? new DongleModel(options.model ?? {}) : null,
        };
        makeDevices(dev);
        physical.set(key, dev);
        return dev;
    }

    function dev(key) {
        const d = physical.get(key);
        if (!d) {
            throw new Error(`no device ${key}`);
        }
        return d;
    }

    // What the tests call, by page evaluation without a user gesture.
    const control = {
        addDongle(key, options = {}) {
            add(key, options, DONGLE_INTERFACES);
        },
        addForeign(key, options = {}) {
            add(
                key,
                Object.assign({ vendorId: 0x046d, productId: 0xc077, productName: 'USB Optical Mouse' }, options),
                FOREIGN_INTERFACES,
            );
        },
        unplug(key) {
            const d = dev(key);
            if (!d.present) {
                return;
            }
            d.present = false;
            note({ what: 'unplugged', device: key });
            d.hungWrites.splice(0).forEach((reject) => reject(ERR.writeFailed()));
            d.devices.forEach(lose);
            const wasGranted = d.granted;
            if (!d.serial) {
                d.granted = false; // the browser keeps no grant for a device it cannot tell again
            }
            if (wasGranted) {
                d.devices.forEach((x, i) => later(i, () => fire('disconnect', x)));
            }
        },
        plug(key) {
            const d = dev(key);
            if (d.present) {
                return;
            }
            d.present = true;
            makeDevices(d); // a new connection is a new HIDDevice
            note({ what: 'plugged', device: key });
            if (d.granted) {
                d.devices.forEach((x, i) => later(i, () => fire('connect', x)));
            }
        },
        // What the user picks in the next chooser: device keys, 'cancel', or 'refuse' (the
        // browser's policy keeps the page from devices: the request fails). With a chooser open,
        // picks at once.
        pick(keys) {
            if (chooser) {
                chooser.pick(keys);
            } else {
                nextPick = keys;
            }
        },
        chooserOpen() {
            return chooser ? { candidates: chooser.candidates } : null;
        },
        inject(key, reportId, bytes) {
            const vendor = dev(key).devices.find(isVendor);
            return vendor ? deliver(vendor, reportId, Uint8Array.from(bytes)) : false;
        },
        // The next writes' fates, in order: 'reject', 'hang' (until unplugged), or a number of
        // milliseconds the write takes before it completes.
        failWrites(key, outcomes) {
            dev(key).writeFaults.push(...outcomes);
        },
        // true: open() is refused; 'hang': it never settles.
        failOpen(key, fails) {
            dev(key).openFails = fails;
        },
        // getDevices() never settles while on.
        hangGetDevices(on) {
            getDevicesHangs = on;
        },
        // One physical dongle seen by every tab of the browser context that shares it: the tab that
        // hosts the model answers the reports any tab sends, and every tab that has it open gets
        // every reply (through a BroadcastChannel, as the tabs share nothing else).
        share(key, { hostsModel = false } = {}) {
            const d = dev(key);
            const channel = new BroadcastChannel(`lunafer-fake-hid-${key}`);
            d.shared = { channel, hostsModel };
            channel.onmessage = (e) => {
                const m = e.data;
                if (m.kind === 'send' && hostsModel) {
                    answer(d, m.reportId, Uint8Array.from(m.bytes));
                } else if (m.kind === 'input') {
                    const vendor = d.devices.find(isVendor);
                    if (vendor) {
                        deliver(vendor, m.reportId, Uint8Array.from(m.data));
                    }
                }
            };
        },
        set(key, fields) {
            Object.assign(dev(key), fields);
        },
        model(key) {
            return dev(key).model;
        },
        faults(key, fields) {
            Object.assign(dev(key).model.faults, fields);
        },
        setStatus(key, fields) {
            dev(key).model.setStatus(fields);
        },
        // The identification texts the dongle sends from its next query on (text or bytes).
        setTexts(key, texts) {
            Object.assign(dev(key).model, texts);
        },
        // The devices the page holds a grant for, plugged in or not.
        grants() {
            return [...physical.values()].filter((d) => d.granted).map((d) => d.key);
        },
        opened() {
            return [...physical.values()].flatMap((d) => d.devices.filter((x) => x.opened).map(where));
        },
        log(what) {
            return what ? log.filter((e) => e.what === what) : log.slice();
        },
        // Reports the page wrote to a dongle's vendor interface with this command code.
        sent(key, command) {
            const code = command.toString(16).padStart(2, '0');
            return log.filter(
                (e) => e.what === 'send' && e.device === key && e.iface === 'vendor' && e.bytes.startsWith(code),
            );
        },
        // Interfaces other than a dongle's vendor interface that the page opened: must stay empty.
        wrongOpens() {
            return log.filter((e) => e.what === 'open' && !(e.iface === 'vendor' && physical.get(e.device).model));
        },
    };
    Object.defineProperty(root, '__fakeHid', { value: control, enumerable: false });
})(globalThis);
