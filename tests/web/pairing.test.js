// The status poll and the pairing commands: the poll's pace and reports, the pairing states in
// their colours, success, failure, the address change and the older firmware's refusal.
import assert from 'node:assert/strict';

import { VIRTUAL_BUTTON } from './harness/contract.js';
import { chooseMenuItem, MENU_ITEMS } from './harness/menu.js';
import { pageTest } from './harness/session.js';
import {
    changesOf,
    COLOUR,
    DEFAULT_INFO1,
    FIXED_COLOURS,
    formatAddress,
    ID,
    OLD_INFO1,
    recordChanges,
    settled,
    TEXT,
} from './harness/window.js';

const DONGLE = [['addDongle', 'a']];
const ZEROS = (n) => Array(n).fill('00').join(' ');

async function connected(s) {
    await s.waitForText(ID.STATUS, TEXT.connected);
    await s.waitForText(ID.INFO1, DEFAULT_INFO1);
}

pageTest('the poll asks about every 400 ms with the status query and nothing else', { setup: DONGLE }, async (s) => {
    await connected(s);
    // The first poll marks the start; then count what four seconds bring.
    await s.waitFor(() => window.__fakeHid.sent('a', 0x51).length > 0, [], { what: 'the first poll' });
    const before = (await s.hid('sent', 'a', 0x51)).length;
    await new Promise((r) => setTimeout(r, 4000));
    const polls = await s.hid('sent', 'a', 0x51);
    const count = polls.length - before;
    // 10 at 400 ms; a loaded machine may lose one or two ticks, never add any.
    assert.ok(count >= 7 && count <= 11, `${count} polls in 4 s`);
    for (const p of polls) {
        assert.deepEqual([p.reportId, p.length, p.bytes], [1, 63, `51 ${ZEROS(62)}`]);
    }
    // One identification at the start, and no other command unasked.
    const commands = new Set((await s.hid('log', 'send')).map((e) => e.bytes.slice(0, 2)));
    assert.deepEqual([...commands].sort(), ['0d', '51']);
    assert.equal((await s.hid('sent', 'a', 0x0d)).length, 1);
});

// Each outcome in the window: the states the two state texts go through, in their colours.
const OUTCOMES = [
    { pairing: 'success', end: [TEXT.success, COLOUR.green] },
    { pairing: 'failure', end: [TEXT.failure, COLOUR.red] },
];
for (const c of OUTCOMES) {
    pageTest(
        `"Enter pairing mode" to ${c.pairing}: the states in their colours`,
        { setup: [['addDongle', 'a', { model: { pairing: c.pairing, pollsPerState: 2 } }]] },
        async (s) => {
            await connected(s);
            await s.waitForText(ID.DONGLE_STATE, TEXT.default, { colour: COLOUR.black });
            await recordChanges(s);
            await s.clickControl(ID.ENTER_PAIRING);
            await s.waitForText(ID.KEYBOARD_STATE, c.end[0], { colour: c.end[1], timeout: 10_000 });
            await s.waitForText(ID.DONGLE_STATE, c.end[0], { colour: c.end[1] });
            const expected = [[TEXT.pairing, COLOUR.olive], c.end];
            assert.deepEqual(await changesOf(s, ID.DONGLE_STATE), expected);
            assert.deepEqual(await changesOf(s, ID.KEYBOARD_STATE), expected);
            // The request: 14 03 00 00, then zeros; sent once.
            const sent = await s.hid('sent', 'a', 0x14);
            assert.deepEqual(
                sent.map((p) => [p.reportId, p.length, p.bytes]),
                [[1, 63, `14 03 00 00 ${ZEROS(59)}`]],
            );
            // The addresses keep their colours through it all.
            const w = await s.window();
            for (const [id, colour] of Object.entries(FIXED_COLOURS)) {
                assert.equal(w[id].colour, colour, `control ${id}`);
            }
            if (c.pairing === 'success') {
                // The keyboard took the dongle's addresses crosswise, and the window shows them so.
                assert.equal(w[ID.KEYBOARD_PAR2].text, w[ID.DONGLE_PAR1].text);
                assert.equal(w[ID.KEYBOARD_PAR1].text, w[ID.DONGLE_PAR2].text);
                assert.equal(w[ID.DONGLE_PAR1].text, '0C-B4-81-5E-3C');
            }
        },
    );
}

// Every state code and the dongle's qualifier, shown as the text and colour of its class; a code
// the window does not know shows "Default" and keeps the colour it had.
pageTest('each state code shows its text in its colour', { setup: DONGLE }, async (s) => {
    await connected(s);
    const cases = [
        // dongle code, qualifier, keyboard code -> dongle [text, colour], keyboard [text, colour]
        [1, 0, 2, [TEXT.pairing, COLOUR.olive], [TEXT.pairing, COLOUR.olive]],
        [3, 1, 10, [TEXT.success, COLOUR.green], [TEXT.failure, COLOUR.red]],
        [7, 1, 200, [TEXT.default, COLOUR.green], [TEXT.default, COLOUR.red]],
        [3, 0, 3, [TEXT.default, COLOUR.black], [TEXT.success, COLOUR.green]],
        [10, 0, 0, [TEXT.failure, COLOUR.red], [TEXT.default, COLOUR.black]],
    ];
    for (const [dongle, qualifier, keyboard, dongleShown, keyboardShown] of cases) {
        const where = `dongle ${dongle}, qualifier ${qualifier}, keyboard ${keyboard}`;
        const par = [dongle, qualifier, keyboard, 0xa0, 0x0f];
        await s.hid('setStatus', 'a', { dongleState: dongle, qualifier, keyboardState: keyboard, donglePar1: par });
        await s.waitForText(ID.DONGLE_PAR1, formatAddress(par));
        const w = await s.window();
        assert.deepEqual([w[ID.DONGLE_STATE].text, w[ID.DONGLE_STATE].colour], dongleShown, where);
        assert.deepEqual([w[ID.KEYBOARD_STATE].text, w[ID.KEYBOARD_STATE].colour], keyboardShown, where);
    }
});

pageTest(
    '"Change pairing address" sends its request and the new address shows at the next poll',
    { setup: DONGLE },
    async (s) => {
        await connected(s);
        await s.waitForText(ID.DONGLE_PAR1, '0C-B4-81-5E-3C');
        await s.clickControl(ID.CHANGE_ADDRESS);
        await s.waitForText(ID.DONGLE_PAR1, 'C0-DE-00-50-01');
        await s.waitForText(ID.DONGLE_PAR2, 'C0-DE-00-51-01');
        const sent = await s.hid('sent', 'a', 0x50);
        assert.deepEqual(
            sent.map((p) => [p.reportId, p.length, p.bytes]),
            [[1, 63, `50 03 02 63 ${ZEROS(59)}`]],
        );
        assert.equal(await s.box(), null);
    },
);

pageTest(
    'an older firmware is not polled, and refuses the address change with a box',
    { setup: [['addDongle', 'a', { model: { info1: OLD_INFO1 } }]] },
    async (s) => {
        await s.waitForText(ID.INFO1, OLD_INFO1);
        await settled(s, 1000);
        assert.deepEqual(await s.hid('sent', 'a', 0x51), [], 'no status query to a firmware that cannot answer it');
        await s.clickControl(ID.CHANGE_ADDRESS);
        assert.deepEqual(await s.waitForBox(), {
            caption: TEXT.tip,
            text: TEXT.olderVersions,
            icon: 'warning',
            focused: true,
        });
        assert.deepEqual(await s.hid('sent', 'a', 0x50), [], 'nothing written');
        // Enter pairing still goes to it.
        await s.page.keyboard.press('Enter');
        await s.waitForNoBox();
        await s.clickControl(ID.ENTER_PAIRING);
        await s.waitFor(() => window.__fakeHid.sent('a', 0x14).length === 1, [], { what: 'the enter-pairing request' });
        assert.equal(await s.box(), null);
    },
);

pageTest(
    'the virtual dongle: connect, pair, unplug and plug in from the menu, with no real device touched',
    {},
    async (s) => {
        await s.click(VIRTUAL_BUTTON);
        await connected(s);
        await s.clickControl(ID.ENTER_PAIRING);
        await s.waitForText(ID.DONGLE_STATE, TEXT.pairing, { colour: COLOUR.olive });
        await s.waitForText(ID.DONGLE_STATE, TEXT.success, { colour: COLOUR.green, timeout: 15_000 });
        await chooseMenuItem(s, MENU_ITEMS.unplug);
        await s.waitForText(ID.STATUS, TEXT.disconnected, { colour: COLOUR.red });
        assert.equal(await s.text(ID.DONGLE_STATE), TEXT.success, 'the pairing texts stay');
        await chooseMenuItem(s, MENU_ITEMS.plug);
        await connected(s);
        assert.deepEqual(await s.hid('log', 'open'), []);
        assert.deepEqual(await s.hid('log', 'requestDevice'), []);
    },
);
