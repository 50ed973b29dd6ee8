// Plugging, and the dongle or the browser misbehaving: the window must stay true and recover.
import assert from 'node:assert/strict';

import { CONNECT_BUTTON, NOTICE, VIRTUAL_BUTTON } from './harness/contract.js';
import { pageTest } from './harness/session.js';
import {
    changesOf,
    COLOUR,
    DEFAULT_INFO1,
    DEFAULT_INFO2,
    formatAddress,
    ID,
    recordChanges,
    settled,
    TEXT,
} from './harness/window.js';

const { infoReply } = globalThis.LunaferDongleModel;
const DONGLE = [['addDongle', 'a']];
const PAR = [0x11, 0x22, 0x33, 0x44, 0x55];
const PAR_TEXT = formatAddress(PAR);
const DECOY_TEXT = 'EE-EE-EE-EE-EE';
const ZERO_TEXT = '00-00-00-00-00';

async function connected(s, key = 'a', info2 = DEFAULT_INFO2) {
    await s.waitForText(ID.STATUS, TEXT.connected, { colour: COLOUR.darkGreen });
    await s.waitForText(ID.INFO1, DEFAULT_INFO1);
    await s.waitForText(ID.INFO2, info2);
}

// Polls to dongle `key` from now on: waits for `n` more.
async function morePolls(s, key, n, timeout = 5000) {
    const start = (await s.hid('sent', key, 0x51)).length;
    await s.waitFor((k, wanted) => window.__fakeHid.sent(k, 0x51).length >= wanted, [key, start + n], {
        timeout,
        what: `${n} more polls to ${key}`,
    });
}

const sendsAfter = (s, key, at) =>
    s.peek((k, t) => window.__fakeHid.log('send').filter((e) => e.device === k && e.at > t).length, key, at);
const lastAt = (s, what) => s.peek((w) => window.__fakeHid.log(w).at(-1).at, what);

pageTest(
    'unplugging the dongle: Disconnected, lines back to Default, pairing texts kept, polls stop; a replug reconnects',
    { setup: DONGLE },
    async (s) => {
        await connected(s);
        await s.hid('setStatus', 'a', { dongleState: 3, qualifier: 1, keyboardState: 3, donglePar1: PAR });
        await s.waitForText(ID.DONGLE_PAR1, PAR_TEXT);
        await s.waitForText(ID.DONGLE_STATE, TEXT.success, { colour: COLOUR.green });
        await s.hid('unplug', 'a');
        await s.waitForText(ID.STATUS, TEXT.disconnected, { colour: COLOUR.red });
        const w = await s.window();
        assert.deepEqual([w[ID.INFO1].text, w[ID.INFO2].text], [TEXT.default, TEXT.default]);
        assert.deepEqual(
            [w[ID.DONGLE_PAR1].text, w[ID.DONGLE_STATE].text, w[ID.DONGLE_STATE].colour],
            [PAR_TEXT, TEXT.success, COLOUR.green],
        );
        // No write once the window shows the dongle gone: a poll a second later would be one.
        const shown = await s.peek(() => performance.now());
        await new Promise((r) => setTimeout(r, 1000));
        assert.equal(await sendsAfter(s, 'a', shown), 0);
        await s.clickControl(ID.ENTER_PAIRING);
        assert.equal((await s.waitForBox()).text, TEXT.notConnected);
        await s.page.keyboard.press('Escape');
        await s.waitForNoBox();

        await s.hid('plug', 'a');
        await connected(s);
        await morePolls(s, 'a', 2);
        assert.deepEqual(await s.hid('opened'), [{ device: 'a', iface: 'vendor' }]);
        assert.deepEqual(await s.hid('wrongOpens'), []);
        // The settle: no open within the 500 ms after the arrival.
        const plugged = await lastAt(s, 'plugged');
        const opens = await s.peek(() => window.__fakeHid.log('open'));
        assert.ok(opens.at(-1).at - plugged >= 450, `opened ${opens.at(-1).at - plugged} ms after the arrival`);
    },
);

pageTest(
    'removing a device that is not the open dongle changes nothing',
    { setup: [...DONGLE, ['addForeign', 'm'], ['addDongle', 'b', { model: { info2: 'SN second' } }]] },
    async (s) => {
        await settled(s);
        const opened = await s.waitFor(
            () => {
                const o = window.__fakeHid.opened();
                return o.length === 1 && o;
            },
            [],
            { what: 'one interface open' },
        );
        const open = opened[0].device;
        const other = open === 'a' ? 'b' : 'a';
        assert.equal(opened[0].iface, 'vendor');
        await s.waitForText(ID.STATUS, TEXT.connected);
        await s.waitForText(ID.INFO2, open === 'a' ? DEFAULT_INFO2 : 'SN second');
        await recordChanges(s);
        for (const key of ['m', other]) {
            await s.hid('unplug', key);
            await morePolls(s, open, 2);
        }
        assert.deepEqual(await changesOf(s, ID.STATUS), [], 'the status line never changed');
        assert.deepEqual(await changesOf(s, ID.INFO2), []);
        assert.deepEqual(await s.hid('opened'), opened);
        // The polls went to the open dongle only.
        assert.equal((await s.hid('sent', other, 0x51)).length, 0);
        assert.deepEqual(await s.hid('wrongOpens'), []);
    },
);

pageTest(
    'with two dongles one is used; pulling it out shows Disconnected, and the window never mixes the two',
    { setup: [...DONGLE, ['addDongle', 'b', { model: { info2: 'SN second' } }]] },
    async (s) => {
        await settled(s);
        const [{ device: open }] = await s.waitFor(
            () => window.__fakeHid.opened().length === 1 && window.__fakeHid.opened(),
        );
        const other = open === 'a' ? 'b' : 'a';
        const textOf = { a: DEFAULT_INFO2, b: 'SN second' };
        await s.waitForText(ID.INFO2, textOf[open]);
        await recordChanges(s);
        await s.hid('unplug', open);
        await s.waitFor((seen) => window.__changes.some((c) => c.id === 1000 && c.text === seen), [TEXT.disconnected]);
        await new Promise((r) => setTimeout(r, 1500));
        // Either it stays disconnected, or it took the other dongle whole: its lines, its polls.
        const w = await s.window();
        const nowOpen = await s.hid('opened');
        if (w[ID.STATUS].text === TEXT.connected) {
            assert.deepEqual(nowOpen, [{ device: other, iface: 'vendor' }]);
            await s.waitForText(ID.INFO2, textOf[other]);
            await morePolls(s, other, 1);
        } else {
            assert.deepEqual(nowOpen, []);
            assert.deepEqual([w[ID.INFO1].text, w[ID.INFO2].text], [TEXT.default, TEXT.default]);
        }
    },
);

pageTest(
    'a dongle without a serial number loses its grant when pulled out; the button grants it again',
    { setup: [['addDongle', 'a', { serial: false }]] },
    async (s) => {
        await connected(s);
        await s.hid('unplug', 'a');
        await s.waitForText(ID.STATUS, TEXT.disconnected);
        await s.hid('plug', 'a');
        await new Promise((r) => setTimeout(r, 1000));
        assert.equal(await s.text(ID.STATUS), TEXT.disconnected, 'the browser told the page of no arrival');
        await s.hid('pick', ['a']);
        await s.click(CONNECT_BUTTON);
        await connected(s);
    },
);

// Reports the tool must not take: each carries a decoy status that would show if it were taken.
const UNTAKEN = [
    { name: 'a short status reply', faults: { shortStatus: 1 } },
    { name: 'a status reply with report id 0', faults: { idZeroStatus: 1 } },
];
for (const c of UNTAKEN) {
    pageTest(`${c.name} changes nothing; the next poll's reply shows`, { setup: DONGLE }, async (s) => {
        await connected(s);
        await s.hid('setStatus', 'a', { donglePar1: PAR, dongleState: 1, keyboardState: 1 });
        await s.waitForText(ID.DONGLE_PAR1, PAR_TEXT);
        await recordChanges(s);
        await s.hid('faults', 'a', c.faults);
        await s.hid('setStatus', 'a', { donglePar1: [1, 2, 3, 4, 5], dongleState: 1, keyboardState: 1 });
        await s.waitForText(ID.DONGLE_PAR1, '01-02-03-04-05');
        await morePolls(s, 'a', 1);
        const shown = (await changesOf(s, ID.DONGLE_PAR1)).map(([text]) => text);
        assert.deepEqual(
            shown.filter((t) => t === DECOY_TEXT || t === ZERO_TEXT),
            [],
            `shown: ${shown}`,
        );
        assert.deepEqual(
            (await changesOf(s, ID.DONGLE_STATE)).filter(([t]) => t !== TEXT.pairing),
            [],
        );
        const inputs = await s.hid('log', 'input');
        assert.ok(
            inputs.some((e) => (c.faults.idZeroStatus ? e.reportId === 0 : e.length === 9)),
            'the fault happened',
        );
    });
}

pageTest(
    'stray reports are passed over: before the identification, and between polls',
    {
        setup: [
            ['addDongle', 'a', { model: { info2: 'SN stray' } }],
            ['faults', 'a', { strayBeforeInfo: true }],
        ],
    },
    async (s) => {
        await connected(s, 'a', 'SN stray');
        await s.hid('setStatus', 'a', { donglePar1: PAR });
        await s.waitForText(ID.DONGLE_PAR1, PAR_TEXT);
        await recordChanges(s);
        // Reports nobody asked for: an identification reply, an echo of a command, a lone byte.
        for (const bytes of [Array.from(infoReply('<stray>,,,,,FW9.9.9.9')), [0x14, 3], [0x00]]) {
            assert.equal(await s.hid('inject', 'a', 1, bytes), true);
            await morePolls(s, 'a', 1);
        }
        await morePolls(s, 'a', 2);
        const w = await s.window();
        assert.deepEqual(
            [w[ID.INFO1].text, w[ID.INFO2].text, w[ID.DONGLE_PAR1].text],
            [DEFAULT_INFO1, 'SN stray', PAR_TEXT],
        );
        assert.deepEqual(await changesOf(s, ID.INFO1), []);
        assert.equal(await s.box(), null);
    },
);

pageTest(
    'a dongle that stops answering: the window keeps what it showed and goes on asking; answers show again',
    { setup: DONGLE },
    async (s) => {
        await connected(s);
        await s.hid('setStatus', 'a', { donglePar1: PAR, dongleState: 1 });
        await s.waitForText(ID.DONGLE_STATE, TEXT.pairing, { colour: COLOUR.olive });
        const before = await s.window();
        await s.hid('faults', 'a', { silent: true });
        await morePolls(s, 'a', 4);
        assert.deepEqual(await s.window(), before);
        assert.equal(await s.box(), null);
        await s.hid('faults', 'a', { silent: false });
        await s.hid('setStatus', 'a', { dongleState: 3, qualifier: 1 });
        await s.waitForText(ID.DONGLE_STATE, TEXT.success, { colour: COLOUR.green });
    },
);

pageTest(
    'a dongle silent from the start: Connected, lines Default, no poll, and the window still answers',
    { setup: [...DONGLE, ['faults', 'a', { silent: true }]] },
    async (s) => {
        await s.waitForText(ID.STATUS, TEXT.connected);
        await s.waitFor(() => window.__fakeHid.sent('a', 0x0d).length === 1);
        await new Promise((r) => setTimeout(r, 2500));
        const w = await s.window();
        assert.deepEqual([w[ID.INFO1].text, w[ID.INFO2].text], [TEXT.default, TEXT.default]);
        assert.deepEqual(await s.hid('sent', 'a', 0x51), [], 'no identification, so no poll');
        await s.clickControl(ID.ENTER_PAIRING);
        await s.waitFor(() => window.__fakeHid.sent('a', 0x14).length === 1, [], { what: 'the click to be sent' });
        assert.equal(await s.box(), null);
    },
);

// A write the browser refuses or never finishes: the identification's says so in its box; a
// poll's is silent; the window goes on either way.
const WRITE_FAULTS = ['reject', 1500];
for (const fault of WRITE_FAULTS) {
    pageTest(
        `an identification write that ${fault === 'reject' ? 'is refused' : 'takes longer than its bound'} shows "hid 错误0xe001" and the window goes on`,
        { setup: [...DONGLE, ['failWrites', 'a', [fault]]] },
        async (s) => {
            await s.waitForText(ID.STATUS, TEXT.connected);
            const box = await s.waitForBox(8000);
            assert.deepEqual(box, { caption: TEXT.tipZh, text: TEXT.infoWriteFailed, icon: 'warning', focused: true });
            await s.page.keyboard.press('Enter');
            await s.waitForNoBox();
            await s.clickControl(ID.ENTER_PAIRING);
            await s.waitFor(() => window.__fakeHid.sent('a', 0x14).some((e) => e.outcome === 'ok'), [], {
                what: 'the click to be sent',
            });
        },
    );
}

pageTest('refused poll writes are silent and the next poll shows', { setup: DONGLE }, async (s) => {
    await connected(s);
    await morePolls(s, 'a', 1);
    await s.hid('failWrites', 'a', ['reject', 'reject', 'reject']);
    await s.hid('setStatus', 'a', { donglePar1: PAR });
    await s.waitForText(ID.DONGLE_PAR1, PAR_TEXT);
    const refused = (await s.hid('sent', 'a', 0x51)).filter((e) => e.outcome === 'rejected');
    assert.equal(refused.length, 3);
    assert.equal(await s.box(), null);
});

pageTest(
    'an open box does not stop the window: a dongle plugged in meanwhile connects behind it and is polled',
    { setup: [['addDongle', 'a', { present: false }]] },
    async (s) => {
        await settled(s);
        await s.clickControl(ID.ENTER_PAIRING);
        assert.equal((await s.waitForBox()).text, TEXT.notConnected);
        await s.hid('plug', 'a');
        await connected(s);
        await morePolls(s, 'a', 2);
        assert.equal((await s.box())?.text, TEXT.notConnected, 'the box is still open');
        await s.page.keyboard.press('Escape');
        await s.waitForNoBox();
    },
);

// Pulled out in the middle of an exchange: the window must not wait for an answer that cannot
// come, and must take the dongle again when it is back.
const PULLED_OUT = [
    { name: 'after its first identification reply', setup: [['set', 'a', { unplugAfterInputs: 1 }]] },
    { name: 'during an identification write that does not end', setup: [['failWrites', 'a', ['hang']]], pull: true },
];
for (const c of PULLED_OUT) {
    pageTest(
        `a dongle pulled out ${c.name}: Disconnected, and a replug connects`,
        { setup: [...DONGLE, ...c.setup] },
        async (s) => {
            await s.waitFor(() => window.__fakeHid.sent('a', 0x0d).length === 1, [], { what: 'the identification' });
            if (c.pull) {
                await s.hid('unplug', 'a');
            }
            await s.waitForText(ID.STATUS, TEXT.disconnected, { colour: COLOUR.red });
            const w = await s.window();
            assert.deepEqual([w[ID.INFO1].text, w[ID.INFO2].text], [TEXT.default, TEXT.default]);
            if (await s.box()) {
                await s.page.keyboard.press('Enter');
                await s.waitForNoBox();
            }
            await s.hid('plug', 'a');
            await connected(s);
            await morePolls(s, 'a', 1);
            assert.deepEqual(await s.hid('opened'), [{ device: 'a', iface: 'vendor' }]);
        },
    );
}

pageTest(
    'plugged in and out quickly five times: one connection at the end, one interface open',
    { setup: DONGLE },
    async (s) => {
        await connected(s);
        for (let i = 0; i < 5; i += 1) {
            await s.hid('unplug', 'a');
            await s.hid('plug', 'a');
        }
        await connected(s);
        await morePolls(s, 'a', 2);
        assert.deepEqual(await s.hid('opened'), [{ device: 'a', iface: 'vendor' }]);
        // A write on a device whose open() has not ended is refused: the page must wait for it.
        // (A poll that meets a device pulled out a moment before is a race the browser answers.)
        const early = await s.peek(
            () => window.__fakeHid.log('send').filter((e) => e.outcome === 'in-progress').length,
        );
        assert.equal(early, 0, 'no write while an open or close is in progress');
    },
);

// A browser call that never settles: the program waits on it for a bounded time only, so the
// window goes on and "Try it with a virtual dongle" still works.
const HANGS = [
    {
        name: 'an open() of the dongle',
        setup: [...DONGLE, ['failOpen', 'a', 'hang']],
        async then(s) {
            await s.waitFor(() => window.__fakeHid.log('open-hangs').length === 1);
            // As a dongle that does not open: no box, and the page says what happened.
            await s.waitFor((sel) => /did not open the dongle within/.test(document.querySelector(sel)?.textContent), [NOTICE], {
                what: 'the notice of the open that did not end',
            });
            assert.equal(await s.text(ID.STATUS), TEXT.disconnected);
            assert.equal(await s.box(), null);
        },
    },
    {
        name: 'getDevices()',
        setup: [...DONGLE, ['hangGetDevices', true]],
        async then(s) {
            // A listing that cannot be had: the dialog's own box.
            assert.deepEqual(await s.waitForBox(8000), {
                caption: TEXT.tipZh,
                text: TEXT.listFailed,
                icon: 'error',
                focused: true,
            });
            await s.page.keyboard.press('Enter');
            await s.waitForNoBox();
            assert.deepEqual(await s.hid('log', 'open'), []);
            assert.match(await s.peek((sel) => document.querySelector(sel).textContent, NOTICE), /did not list the dongles/);
        },
    },
    {
        name: 'a poll’s sendReport()',
        setup: DONGLE,
        async then(s) {
            await connected(s);
            await s.hid('failWrites', 'a', ['hang']);
            await s.waitFor(() => window.__fakeHid.log('send').some((e) => e.outcome === 'hangs'));
            await s.waitFor((sel) => /has not finished sending a report/.test(document.querySelector(sel)?.textContent), [NOTICE], {
                what: 'the page to say that the dongle takes nothing',
                timeout: 8000,
            });
            assert.equal(await s.text(ID.STATUS), TEXT.connected);
            assert.equal(await s.box(), null);
        },
    },
];
for (const c of HANGS) {
    pageTest(`${c.name} that never settles does not hold the window`, { setup: c.setup }, async (s) => {
        await c.then(s);
        await s.click(VIRTUAL_BUTTON);
        await s.waitForText(ID.INFO2, DEFAULT_INFO2);
        await s.waitForText(ID.STATUS, TEXT.connected, { colour: COLOUR.darkGreen });
        await s.waitFor((sel) => /virtual dongle runs/.test(document.querySelector(sel)?.textContent), [NOTICE], {
            what: 'the virtual dongle’s notice',
        });
    });
}
