// Finding the dongle: a grant from before, none, a grant by a click, and the interface rule.
import assert from 'node:assert/strict';

import { CONNECT_BUTTON, NOTICE, VIRTUAL_BUTTON } from './harness/contract.js';
import { pageTest } from './harness/session.js';
import { assertAtRest, COLOUR, DEFAULT_INFO1, DEFAULT_INFO2, ID, settled, TEXT } from './harness/window.js';

// The faces Chromium drew a node's text in.
async function renderedFonts(s, selector) {
    await s.client.send('DOM.enable');
    await s.client.send('CSS.enable');
    const { root } = await s.client.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await s.client.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { fonts } = await s.client.send('CSS.getPlatformFontsForNode', { nodeId });
    return fonts.map((f) => f.familyName);
}

// The named faces of a CSS font-family list, without its generic families.
function listedFaces(family) {
    const generic = new Set(['serif', 'sans-serif', 'monospace', 'cursive', 'fantasy', 'system-ui']);
    return family
        .split(',')
        .map((f) => f.trim().replace(/^"(.*)"$/, '$1'))
        .filter((f) => !generic.has(f));
}

const ZEROS = (n) => Array(n).fill('00').join(' ');

pageTest(
    'a dongle granted before connects at start: Connected, both lines, its vendor interface alone',
    { setup: [['addDongle', 'a']] },
    async (s) => {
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
        // The status line asks for its Chinese face first and is drawn in a face of its list: the
        // first of them that the machine has (on Debian, WenQuanYi Micro Hei), not the page's default.
        const family = await s.peek(
            () => getComputedStyle(document.querySelector('[data-control-id="1000"]')).fontFamily,
        );
        assert.match(family, /^"?微软雅黑/);
        const listed = listedFaces(family);
        const drawn = await renderedFonts(s, '[data-control-id="1000"]');
        assert.ok(drawn.length > 0 && drawn.every((f) => listed.includes(f)), `drawn in ${drawn}, listed ${listed}`);
    },
);

// Each start finds no dongle to use; the window stays as it opened and opens nothing.
const NOTHING_TO_USE = [
    { name: 'no device at all', setup: [] },
    { name: 'a dongle plugged in but never granted', setup: [['addDongle', 'a', { granted: false }]] },
    { name: 'a granted mouse of another maker', setup: [['addForeign', 'm']] },
    {
        name: 'a granted device with the ids but no vendor interface',
        setup: [['addDongle', 'k', { interfaces: ['keyboard', 'keys'] }]],
    },
];
for (const c of NOTHING_TO_USE) {
    pageTest(
        `without a dongle to use (${c.name}): Disconnected, Default everywhere, nothing opened`,
        { setup: c.setup },
        async (s) => {
            await settled(s);
            await assertAtRest(s);
            assert.deepEqual(await s.hid('log', 'open'), []);
            // The buttons say why they cannot act.
            await s.clickControl(ID.ENTER_PAIRING);
            assert.deepEqual(await s.waitForBox(), {
                caption: TEXT.tip,
                text: TEXT.notConnected,
                icon: 'warning',
                focused: true,
            });
        },
    );
}

pageTest(
    'a click on "Connect a dongle…" asks for the dongle and connects the one the user picks',
    {
        setup: [
            ['addForeign', 'm'],
            ['addDongle', 'a', { granted: false }],
        ],
    },
    async (s) => {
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
    },
);

pageTest(
    'a chooser the user cancels changes nothing, and the next click can still connect',
    { setup: [['addDongle', 'a', { granted: false }]] },
    async (s) => {
        await settled(s);
        await s.hid('pick', 'cancel');
        await s.click(CONNECT_BUTTON);
        await s.waitFor(() => window.__fakeHid.log('chooser-cancelled').length === 1);
        await assertAtRest(s);
        assert.equal(await s.box(), null);
        await s.hid('pick', ['a']);
        await s.click(CONNECT_BUTTON);
        await s.waitForText(ID.STATUS, TEXT.connected);
    },
);

const notice = (s) => s.peek((sel) => document.querySelector(sel)?.textContent.trim() ?? '', NOTICE);

pageTest(
    'a dongle the browser will not open: the window stays Disconnected, the page says why, a replug connects',
    {
        setup: [
            ['addDongle', 'a'],
            ['failOpen', 'a', true],
        ],
    },
    async (s) => {
        await s.waitFor(() => window.__fakeHid.log('open-failed').length > 0, [], {
            what: 'the page to try the dongle',
        });
        await s.waitFor((sel) => /open/i.test(document.querySelector(sel)?.textContent ?? ''), [NOTICE], {
            what: 'the notice to say the dongle did not open',
        });
        await assertAtRest(s);
        await s.hid('failOpen', 'a', false);
        await s.hid('unplug', 'a');
        await s.hid('plug', 'a');
        await s.waitForText(ID.STATUS, TEXT.connected);
        await s.waitForText(ID.INFO2, DEFAULT_INFO2);
    },
);

pageTest('a browser without WebHID: the page says so and the virtual dongle still runs', { hid: false }, async (s) => {
    const said = await s.waitFor((sel) => document.querySelector(sel)?.textContent.trim(), [NOTICE], {
        what: 'the notice',
    });
    assert.match(said, /WebHID/);
    await assertAtRest(s);
    await s.click(VIRTUAL_BUTTON);
    await s.waitForText(ID.STATUS, TEXT.connected, { colour: COLOUR.darkGreen });
    await s.waitForText(ID.INFO1, DEFAULT_INFO1);
    assert.ok((await notice(s)).length > 0);
});

pageTest(
    'from the virtual dongle, "Connect a dongle…" runs the window on the dongle the user grants',
    { setup: [['addDongle', 'a', { granted: false, model: { info2: 'SN real' } }]] },
    async (s) => {
        await s.click(VIRTUAL_BUTTON);
        await s.waitForText(ID.INFO1, DEFAULT_INFO1);
        await s.hid('pick', ['a']);
        await s.click(CONNECT_BUTTON);
        await s.waitForText(ID.INFO2, 'SN real');
        await s.waitForText(ID.STATUS, TEXT.connected);
        assert.deepEqual(await s.hid('opened'), [{ device: 'a', iface: 'vendor' }]);
        await s.waitFor(() => window.__fakeHid.sent('a', 0x51).length > 1, [], { what: 'polls to the granted dongle' });
    },
);
