// The fake WebHID must refuse what Chrome refuses, or the page's faults would pass unseen. Where
// headless Chrome can be asked (no device needed), the fake is held to its answers; the rest of
// its refusals are checked against what Chrome is known to do.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, serveDirectory } from './harness/browser.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const MODEL = fs.readFileSync(path.join(HERE, 'harness', 'dongle-model.js'), 'utf8');
const FAKE = fs.readFileSync(path.join(HERE, 'harness', 'fake-webhid.js'), 'utf8');

// A page whose own script, at load and so without a user gesture, asks what a page can ask.
const PROBE = `<!doctype html><meta charset="utf-8"><title>probe</title><script src="probe.js"></script>`;
function probe() {
    const settle = (p) =>
        p.then(
            (v) => ['ok', Array.isArray(v) ? v.length : String(v)],
            (e) => [e.constructor.name, e.name, e.message],
        );
    const members = (C) => (C ? Object.getOwnPropertyNames(C.prototype).sort() : null);
    window.probed = Promise.all([
        settle(navigator.hid.requestDevice({ filters: [{ vendorId: 0x1fc9, productId: 0xe8d8 }] })),
        settle(navigator.hid.requestDevice({ filters: [{ productId: 1 }] })),
        settle(
            new Promise((resolve, reject) => {
                try {
                    navigator.hid.requestDevice().then(resolve, reject);
                } catch (e) {
                    reject(e);
                }
            }),
        ),
    ]).then((answers) => ({
        answers,
        gestureActive: navigator.userActivation.isActive,
        hid: members(window.HID),
        device: members(window.HIDDevice),
        inputEvent: members(window.HIDInputReportEvent),
        connectionEvent: members(window.HIDConnectionEvent),
        hidOwn: Object.getOwnPropertyNames(navigator.hid),
    }));
}

let browser;
let server;
let dir;
before(async () => {
    dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lunafer-probe-'));
    fs.writeFileSync(path.join(dir, 'index.html'), PROBE);
    fs.writeFileSync(path.join(dir, 'probe.js'), `(${probe})();`);
    browser = await launchBrowser();
    server = await serveDirectory(dir);
});
after(async () => {
    await browser?.close();
    await server?.close();
    fs.rmSync(dir, { recursive: true, force: true });
});

async function probePage(withFake) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        if (withFake) {
            await page.evaluateOnNewDocument(MODEL);
            await page.evaluateOnNewDocument(FAKE);
        }
        await page.goto(server.url, { waitUntil: 'load' });
        const client = await page.createCDPSession();
        const r = await client.send('Runtime.evaluate', {
            expression: 'window.probed',
            awaitPromise: true,
            returnByValue: true,
        });
        return r.result.value;
    } finally {
        await context.close();
    }
}

test('without a gesture the fake refuses as Chrome does, with the same errors and members', async () => {
    const real = await probePage(false);
    const fake = await probePage(true);
    assert.equal(real.gestureActive, false);
    assert.deepEqual(fake, real);
    assert.deepEqual(real.answers[0].slice(0, 2), ['DOMException', 'SecurityError']);
});

// Runs `fn` in a page with the fake and one granted dongle; page.evaluate counts as a gesture.
async function withFakePage(fn) {
    const context = await browser.createBrowserContext();
    try {
        const page = await context.newPage();
        await page.evaluateOnNewDocument(MODEL);
        await page.evaluateOnNewDocument(FAKE);
        await page.evaluateOnNewDocument(() => window.__fakeHid.addDongle('a'));
        await page.goto(server.url, { waitUntil: 'load' });
        return await page.evaluate(fn);
    } finally {
        await context.close();
    }
}

test('the fake refuses reports as Chrome does: before open, an undeclared id, more than 63 bytes', async () => {
    const outcomes = await withFakePage(async () => {
        const settle = (p) =>
            p.then(
                () => 'ok',
                (e) => `${e.name}: ${e.message}`,
            );
        const devices = await navigator.hid.getDevices();
        const vendor = devices.find((d) => d.collections.some((c) => c.usagePage === 0xff00));
        const keyboard = devices.find((d) => d.collections.some((c) => c.usage === 0x06));
        const out = { before: await settle(vendor.sendReport(1, new Uint8Array(63))) };
        await vendor.open();
        out.twice = await settle(vendor.open());
        out.good = await settle(vendor.sendReport(1, new Uint8Array(63)));
        out.shorter = await settle(vendor.sendReport(1, new Uint8Array(8)));
        out.undeclared = await settle(vendor.sendReport(2, new Uint8Array(63)));
        out.tooLong = await settle(vendor.sendReport(1, new Uint8Array(64)));
        out.notBytes = await settle(vendor.sendReport(1, 'text'));
        out.idRange = await settle(vendor.sendReport(256, new Uint8Array(63)));
        await keyboard.open();
        out.keyboardVendorId = await settle(keyboard.sendReport(1, new Uint8Array(63)));
        await vendor.close();
        out.afterClose = await settle(vendor.sendReport(1, new Uint8Array(63)));
        out.opened = vendor.opened;
        return out;
    });
    const failed = 'NotAllowedError: Failed to write the report.';
    assert.deepEqual(outcomes, {
        before: 'InvalidStateError: The device must be opened first.',
        twice: 'InvalidStateError: The device is already open.',
        good: 'ok',
        shorter: 'ok',
        undeclared: failed,
        tooLong: failed,
        notBytes:
            "TypeError: Failed to execute 'sendReport' on 'HIDDevice': parameter 2 is not of type '(ArrayBuffer or ArrayBufferView)'.",
        idRange: "TypeError: Failed to execute 'sendReport' on 'HIDDevice': Value is outside the 'octet' value range.",
        keyboardVendorId: failed,
        afterClose: 'InvalidStateError: The device must be opened first.',
        opened: false,
    });
});

test('the fake answers with the dongle model, as input reports of 63 bytes after the report id', async () => {
    const seen = await withFakePage(async () => {
        const [vendor] = (await navigator.hid.getDevices()).filter((d) =>
            d.collections.some((c) => c.usagePage === 0xff00),
        );
        const reports = [];
        vendor.addEventListener('inputreport', (e) =>
            reports.push([e.reportId, e.data.byteLength, e.data.getUint8(0), e.device === vendor]),
        );
        await vendor.open();
        const ask = new Uint8Array(63);
        ask[0] = 0x0d;
        await vendor.sendReport(1, ask);
        await new Promise((r) => setTimeout(r, 50));
        return reports;
    });
    assert.deepEqual(seen, [
        [1, 63, 0x0d, true],
        [1, 63, 0x0d, true],
    ]);
});
