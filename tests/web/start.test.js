// Finding the dongle: a grant from before, none, a grant by a click, and the interface rule.
import assert from 'node:assert/strict';

import { CONNECT_BUTTON } from './harness/contract.js';
import { pageTest } from './harness/session.js';
import { assertAtRest, COLOUR, DEFAULT_INFO1, DEFAULT_INFO2, ID, settled, TEXT } from './harness/window.js';

const ZEROS = (n) => Array(n).fill('00').join(' ');

pageTest('a dongle granted before connects at start: Connected, both lines, its vendor interface alone', { setup: [['addDongle', 'a']] }, async (s) => {
    await s.waitForText(ID.STATUS, TEXT.connected, { colour: COLOUR.darkGreen });
    await s.waitForText(ID.INFO1, DEFAULT_INFO1);
    await s.waitForText(ID.INFO2, DEFAULT_INFO2);
    assert.equal(await s.page.title(), TEXT.caption);
    assert.deepEqual(await s.hid('opened'), [{ device: 'a', iface: 'vendor' }]);
    assert.deepEqual(await s.hid('wrongOpens'), []);
    // The identification request: report id 1 and the 63 bytes after it, 0x0D then zeros.
    const [ask] = await s.hid('sent', 'a', 0x0d);
    assert.deepEqual([ask.reportId, ask.length, ask.bytes], [1, 63, `0d ${ZEROS(62)}`]);
    // Nothing asked the user: a start has no gesture to ask with.
    assert.deepEqual(await s.hid('log', 'requestDevice'), []);
});

// Each start finds no dongle to use; the window stays as it opened and opens nothing.
const NOTHING_TO_USE = [
    { name: 'no device at all', setup: [] },
    { name: 'a dongle plugged in but never granted', setup: [['addDongle', 'a', { granted: false }]] },
    { name: 'a granted mouse of another maker', setup: [['addForeign', 'm']] },
    { name: 'a granted device with the ids but no vendor interface', setup: [['addDongle', 'k', { interfaces: ['keyboard', 'keys'] }]] },
];
for (const c of NOTHING_TO_USE) {
    pageTest(`without a dongle to use (${c.name}): Disconnected, Default everywhere, nothing opened`, { setup: c.setup }, async (s) => {
        await settled(s);
        await assertAtRest(s);
        assert.deepEqual(await s.hid('log', 'open'), []);
        // The buttons say why they cannot act.
        await s.clickControl(ID.ENTER_PAIRING);
        assert.deepEqual(await s.waitForBox(), { caption: TEXT.tip, text: TEXT.notConnected, icon: 'warning', focused: true });
    });
}

pageTest('a click on "Connect a dongle…" asks for the dongle and connects the one the user picks', { setup: [['addForeign', 'm'], ['addDongle', 'a', { granted: false }]] }, async (s) => {
    await settled(s);
    await s.hid('pick', ['a']);
    await s.click(CONNECT_BUTTON);
    await s.waitForText(ID.STATUS, TEXT.connected, { colour: COLOUR.darkGreen });
    await s.waitForText(ID.INFO1, DEFAULT_INFO1);
    await s.waitForText(ID.INFO2, DEFAULT_INFO2);
    const asks = await s.hid('log', 'requestDevice');
    assert.equal(asks.length, 1);
    assert.equal(asks[0].active, true);
    assert.deepEqual(asks[0].filters, [{ vendorId: 0x1fc9, productId: 0xe8d8 }]);
    assert.deepEqual(await s.hid('opened'), [{ device: 'a', iface: 'vendor' }]);
    assert.deepEqual(await s.hid('wrongOpens'), []);
});

pageTest('a chooser the user cancels changes nothing, and the next click can still connect', { setup: [['addDongle', 'a', { granted: false }]] }, async (s) => {
    await settled(s);
    await s.hid('pick', 'cancel');
    await s.click(CONNECT_BUTTON);
    await s.waitFor(() => window.__fakeHid.log('chooser-cancelled').length === 1);
    await assertAtRest(s);
    assert.equal(await s.box(), null);
    await s.hid('pick', ['a']);
    await s.click(CONNECT_BUTTON);
    await s.waitForText(ID.STATUS, TEXT.connected);
});
