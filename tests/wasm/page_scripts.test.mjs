// The page's event queue and WebHID bridge under node, with a small fake of navigator.hid: the
// rules the browser tests reach only through whole sessions (queue bounds, tick order, pending
// writes, shared arrivals) checked one at a time.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import vm from 'node:vm';

const REPO = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const SOURCES = ['ui/web/event_queue.js', 'hid/web/dongle_ownership.js', 'hid/web/webhid_bridge.js'].map((f) => fs.readFileSync(path.join(REPO, f), 'utf8'));

function load(navigator = {}) {
    const context = vm.createContext({ setTimeout, clearTimeout, setInterval, clearInterval, navigator });
    return vm.runInContext(`${SOURCES.join('\n')}\n({ EventQueue, WebHidBridge, PageEvent, INPUT_REPORT_QUEUE_CAPACITY, READ_GONE, READ_TIMED_OUT })`, context);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Arrays made in the scripts' own context, compared as plain values.
const plain = (value) => JSON.parse(JSON.stringify(value));

// A granted HIDDevice: sendReport answers as `answer` says, inputs come from `input()`.
class FakeDevice extends EventTarget {
    constructor(collections = [{ usagePage: 0xff00, outputReports: [{ reportId: 1 }], children: [] }]) {
        super();
        this.vendorId = 0x1fc9;
        this.productId = 0xe8d8;
        this.collections = collections;
        this.opened = false;
        this.sent = [];
        this.answer = () => Promise.resolve();
        this.closing = null;
    }
    open() {
        if (this.closing) {
            return Promise.reject(new Error('An open() or close() task is in progress.'));
        }
        this.opened = true;
        return Promise.resolve();
    }
    close() {
        this.closing = sleep(5).then(() => {
            this.opened = false;
            this.closing = null;
        });
        return this.closing;
    }
    sendReport(id, data) {
        this.sent.push([id, Array.from(data)]);
        return this.answer();
    }
    input(reportId, bytes) {
        const event = new Event('inputreport');
        event.reportId = reportId;
        event.data = new DataView(Uint8Array.from(bytes).buffer);
        this.dispatchEvent(event);
    }
}

class FakeHid extends EventTarget {
    constructor(devices) {
        super();
        this.devices = devices;
    }
    getDevices() {
        return Promise.resolve([...this.devices]);
    }
}

async function opened(device = new FakeDevice()) {
    const s = load({ hid: new FakeHid([device]) });
    const posted = [];
    const bridge = new s.WebHidBridge((...e) => posted.push(e), () => {});
    bridge.start();
    bridge.activate(true);
    await bridge.listing(1024);
    const handle = await bridge.open(1);
    assert.ok(handle > 0);
    return { s, bridge, device, handle, posted };
}

test('a timer tick waits behind every other event, also one whose delay has not run out', async () => {
    const { EventQueue, PageEvent } = load();
    const q = new EventQueue();
    q.post(PageEvent.TIMER, 1, 0, { coalesce: true });
    q.post(PageEvent.TIMER, 1, 0, { coalesce: true });
    q.post(PageEvent.CLICK, 1002);
    assert.deepEqual(q.events.length, 2, 'one tick waits at a time');
    assert.deepEqual(plain(await q.next()), [PageEvent.CLICK, 1002, 0]);
    q.postLater(60_000, PageEvent.DEVICE_CHANGE, 2);
    const next = q.next();
    const first = await Promise.race([next, sleep(0).then(() => 'nothing yet')]);
    assert.equal(first, 'nothing yet', 'the tick is held while a delayed event is on its way');
    q.post(PageEvent.CLICK, 1069);
    assert.deepEqual(plain(await next), [PageEvent.CLICK, 1069, 0]);
    q.dropWindowEvents();
    q.post(PageEvent.TIMER, 1);
    assert.deepEqual(plain(await q.next()), [PageEvent.TIMER, 1, 0], 'with nothing on its way, the tick comes');
});

test('a window that goes takes its timers, ticks and delayed events along, not the page\'s events', async () => {
    const { EventQueue, PageEvent } = load();
    const q = new EventQueue();
    q.setTimer(1, 1);
    await sleep(20);
    q.postLater(5, PageEvent.CLICK, 1002);
    q.post(PageEvent.USE_VIRTUAL_DONGLE);
    q.dropWindowEvents();
    await sleep(20);
    assert.deepEqual(plain(q.events), [[PageEvent.USE_VIRTUAL_DONGLE, 0, 0]]);
    q.setTimer(1, 1);
    await sleep(10);
    q.killTimer(1);
    assert.equal(q.events.filter((e) => e[0] === PageEvent.TIMER).length, 0, 'a killed timer leaves no tick behind');
});

test('reports nobody reads are kept up to the bound, the oldest dropped, each as [id, data...]', async () => {
    const { s, bridge, device, handle } = await opened();
    const extra = 5;
    for (let i = 0; i < s.INPUT_REPORT_QUEUE_CAPACITY + extra; i += 1) {
        device.input(1, [0x51, i]);
    }
    const first = await bridge.read(handle, 0);
    assert.deepEqual(Array.from(first), [1, 0x51, extra]);
    device.input(0, new Array(70).fill(7)); // the queue is full again: the oldest goes
    let last;
    for (let i = 0; i < s.INPUT_REPORT_QUEUE_CAPACITY; i += 1) {
        last = await bridge.read(handle, 0);
    }
    assert.equal(last.length, 64, 'a long report is cut to 64 bytes with its id');
    assert.deepEqual([last[0], last[1]], [0, 7]);
    assert.equal(await bridge.read(handle, 0), s.READ_TIMED_OUT);
});

test('a read waits for its report or its bound; a removal ends it as failed', async () => {
    const { s, bridge, device, handle, posted } = await opened();
    assert.equal(await bridge.read(handle, 20), s.READ_TIMED_OUT);
    const waiting = bridge.read(handle, 1000);
    device.input(1, [0x0d]);
    assert.deepEqual(Array.from(await waiting), [1, 0x0d]);
    const gone = bridge.read(handle, 1000);
    const event = new Event('disconnect');
    event.device = device;
    bridge.hid.dispatchEvent(event);
    assert.equal(await gone, s.READ_GONE);
    assert.equal(await bridge.read(handle, 0), s.READ_GONE);
    assert.deepEqual(plain(posted.map((p) => p.slice(0, 2))), [[s.PageEvent.DEVICE_CHANGE, 2]]);
});

test('a write is sendReport(1, the other 63 bytes); one still pending at its bound fails, and so do the next until it ends', async () => {
    const { bridge, device, handle } = await opened();
    const report = Uint8Array.from({ length: 64 }, (_, i) => (i === 0 ? 1 : i === 1 ? 0x51 : 0));
    assert.equal(await bridge.write(handle, report, 1000), true);
    assert.equal(device.sent[0][0], 1);
    assert.equal(device.sent[0][1].length, 63);
    assert.equal(device.sent[0][1][0], 0x51);
    let finish;
    device.answer = () => new Promise((r) => {
        finish = r;
    });
    assert.equal(await bridge.write(handle, report, 20), false, 'past its bound');
    assert.equal(await bridge.write(handle, report, 1000), false, 'at once while the first is pending');
    assert.equal(device.sent.length, 2, 'nothing more was sent meanwhile');
    finish();
    await sleep(0);
    device.answer = () => Promise.reject(new Error('Failed to write the report.'));
    assert.equal(await bridge.write(handle, report, 1000), false, 'a refused report');
    device.answer = () => Promise.resolve();
    assert.equal(await bridge.write(handle, report, 1000), true);
});

test('an open after a close waits for that close to end', async () => {
    const { bridge, device, handle } = await opened();
    bridge.close(handle);
    const again = await bridge.open(1);
    assert.ok(again > handle, `reopened after the close: ${again}`);
    assert.equal(device.opened, true);
});

test('the interfaces of one plug share one arrival until the program lists them again', async () => {
    const devices = [new FakeDevice(), new FakeDevice([])];
    const s = load({ hid: new FakeHid(devices) });
    const posted = [];
    const bridge = new s.WebHidBridge((...e) => posted.push(e), () => {});
    bridge.start();
    bridge.activate(true);
    for (let i = 0; i < 3; i += 1) {
        bridge.hid.dispatchEvent(new Event('connect'));
    }
    assert.equal(posted.length, 1);
    const words = await bridge.listing(1024);
    bridge.hid.dispatchEvent(new Event('connect'));
    assert.equal(posted.length, 2, 'a later connect is an arrival again');
    assert.deepEqual(plain(words), [2, 1, 0x1fc9, 0xe8d8, 1, 0xff00, 1, 1, 2, 0x1fc9, 0xe8d8, 0]);
    bridge.activate(false);
    bridge.hid.dispatchEvent(new Event('connect'));
    assert.equal(posted.length, 2, 'no arrivals while the window runs on something else');
});

test('the listing names each collection\'s output report ids, those of its children too, and fits whole interfaces only', async () => {
    const nested = { usagePage: 0xff60, outputReports: [], children: [{ outputReports: [{ reportId: 1 }, { reportId: 1 }], children: [] }] };
    const s = load({ hid: new FakeHid([new FakeDevice([nested]), new FakeDevice()]) });
    const bridge = new s.WebHidBridge(() => {}, () => {});
    assert.deepEqual(plain(await bridge.listing(1024)), [2, 1, 0x1fc9, 0xe8d8, 1, 0xff60, 1, 1, 2, 0x1fc9, 0xe8d8, 1, 0xff00, 1, 1]);
    assert.deepEqual(plain(await bridge.listing(10)), [1, 1, 0x1fc9, 0xe8d8, 1, 0xff60, 1, 1]);
    const none = load({});
    assert.deepEqual(plain(await new none.WebHidBridge(() => {}, () => {}).listing(10)), [0], 'no WebHID: no interfaces');
});

// A bridge whose browser calls are bounded by `bound` ms, over `devices`.
function bridgeWithBound(devices, bound = 20) {
    const s = load({ hid: new FakeHid(devices) });
    const failures = [];
    const bridge = new s.WebHidBridge(() => {}, (e) => failures.push(e.name), { callTimeoutMs: bound });
    bridge.activate(true);
    return { s, bridge, failures };
}
// A browser call that never settles; each test that meets one has a time-out of its own.
const never = () => new Promise(() => {});

test('an open() that never settles fails at its bound, as a device that does not open; one that ends later is undone', { timeout: 5000 }, async () => {
    const device = new FakeDevice();
    let opens = 0;
    let finish;
    device.open = () => {
        opens += 1;
        return new Promise((r) => {
            finish = r;
        });
    };
    const { bridge, failures } = bridgeWithBound([device]);
    await bridge.listing(1024);
    assert.equal(await bridge.open(1), -4, 'OpenError::Other');
    assert.equal(await bridge.open(1), -4, 'again, on the same open');
    assert.equal(opens, 1, 'the open still running is awaited, not started twice');
    assert.deepEqual(failures, ['TimeoutError', 'TimeoutError']);
    let closed = false;
    device.close = () => {
        closed = true;
        return Promise.resolve();
    };
    device.opened = true;
    finish();
    await sleep(0);
    assert.equal(closed, true, 'the late open is closed again');
    assert.equal(bridge.handles.size, 0);
});

test('a getDevices() that never settles is a listing that cannot be had; a close that never settles holds no open', { timeout: 5000 }, async () => {
    const hid = new FakeHid([new FakeDevice()]);
    const s = load({ hid });
    const bridge = new s.WebHidBridge(() => {}, () => {}, { callTimeoutMs: 20 });
    bridge.activate(true);
    const words = await bridge.listing(1024);
    assert.equal(words[0], 1);
    const handle = await bridge.open(1);
    const [device] = hid.devices;
    device.close = never;
    bridge.close(handle);
    device.opened = false;
    assert.ok((await bridge.open(1)) > handle, 'opened once the close had its time');
    hid.getDevices = never;
    assert.equal(await bridge.listing(1024), null);
});

test('a write without a bound of its own is bounded all the same', { timeout: 5000 }, async () => {
    const { bridge, device, handle } = await opened();
    device.answer = never;
    bridge.callTimeoutMs = 20;
    assert.equal(await bridge.write(handle, new Uint8Array(64).fill(1), -1), false);
});

test('a request empties the queue: a report that came before it is not read as its reply', async () => {
    const { s, bridge, device, handle } = await opened();
    device.input(1, [0x51, 0xee]);
    device.input(1, [0x51, 0xee]);
    const report = Uint8Array.from({ length: 64 }, (_, i) => (i === 0 ? 1 : i === 1 ? 0x51 : 0));
    device.answer = () => {
        device.input(1, [0x51, 0x01]); // the reply, as it comes after the request
        return Promise.resolve();
    };
    assert.equal(await bridge.write(handle, report, 1000), true);
    assert.deepEqual(Array.from(await bridge.read(handle, 30)), [1, 0x51, 0x01]);
    assert.equal(await bridge.read(handle, 0), s.READ_TIMED_OUT);
});

test('a write that has not ended after a browser call\'s bound is said once', { timeout: 5000 }, async () => {
    const device = new FakeDevice();
    device.answer = never;
    const s = load({ hid: new FakeHid([device]) });
    let said = 0;
    const bridge = new s.WebHidBridge(() => {}, () => {}, { callTimeoutMs: 20, onWriteStuck: () => (said += 1) });
    bridge.activate(true);
    await bridge.listing(1024);
    const handle = await bridge.open(1);
    const report = new Uint8Array(64).fill(1);
    assert.equal(await bridge.write(handle, report, 10), false);
    assert.equal(await bridge.write(handle, report, 10), false, 'while it is pending');
    assert.equal(said, 0, 'not before its bound');
    await sleep(30);
    await bridge.write(handle, report, 10);
    await bridge.write(handle, report, 10);
    assert.equal(said, 1);
});
