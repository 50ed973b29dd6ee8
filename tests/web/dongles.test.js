// Several dongles: the one the user picks is the one the window uses, the page says which one it
// is and offers the others, and a dongle can be forgotten.
import assert from 'node:assert/strict';

import { accessibleNodes } from './harness/ax.js';
import { CONNECT_BUTTON, MENU, NOTICE, NOTICE_BUTTON } from './harness/contract.js';
import { openMenuByKeyboard, tabTo } from './harness/keyboard.js';
import { chooseMenuItem } from './harness/menu.js';
import { pageTest } from './harness/session.js';
import { COLOUR, DEFAULT_INFO2, ID, TEXT } from './harness/window.js';

const FIRST = 'SN first';
const SECOND = 'SN second';
const TWO_GRANTED = [
    ['addDongle', 'a', { model: { info2: FIRST } }],
    ['addDongle', 'b', { model: { info2: SECOND } }],
];

// The page quotes a dongle's text in an isolate (U+2068 ... U+2069), which is not read or seen.
const notice = (s) =>
    s.peek((sel) => (document.querySelector(sel)?.textContent ?? '').replace(/[\u2068\u2069]/g, ''), NOTICE);

function waitForNotice(s, pattern) {
    return s.waitFor(
        (selector, source) =>
            new RegExp(source).test((document.querySelector(selector)?.textContent ?? '').replace(/[\u2068\u2069]/g, '')),
        [NOTICE, pattern.source],
        { what: `the notice to say ${pattern}` },
    );
}

async function uses(s, key, info2) {
    await s.waitForText(ID.STATUS, TEXT.connected, { colour: COLOUR.darkGreen });
    await s.waitForText(ID.INFO2, info2);
    await s.waitFor((k) => window.__fakeHid.sent(k, 0x51).length > 0, [key], { what: `polls to ${key}` });
    assert.deepEqual(await s.hid('opened'), [{ device: key, iface: 'vendor' }]);
}

const opensOf = (s, key, since) =>
    s.peek((k, t) => window.__fakeHid.log('open').filter((e) => e.device === k && e.at > t).length, key, since);

pageTest(
    'the dongle picked in the chooser is the one opened; when it is pulled out the page offers the other, which a key connects',
    { setup: [['addDongle', 'a'], ['addDongle', 'b', { granted: false, model: { info2: SECOND } }]] },
    async (s) => {
        await uses(s, 'a', DEFAULT_INFO2);
        const picked = await s.peek(() => performance.now());
        await s.hid('pick', ['b']);
        await s.click(CONNECT_BUTTON);
        await uses(s, 'b', SECOND);
        assert.equal(await opensOf(s, 'a', picked), 0, 'the dongle used before was not opened again');
        await waitForNotice(s, /2 granted dongles are plugged in: the window uses dongle 2 \(“SN second”\)/);

        await s.hid('unplug', 'b');
        await s.waitForText(ID.STATUS, TEXT.disconnected, { colour: COLOUR.red });
        assert.deepEqual([await s.text(ID.INFO1), await s.text(ID.INFO2)], [TEXT.default, TEXT.default]);
        await waitForNotice(s, /uses no dongle now; a granted dongle is plugged in/);
        assert.deepEqual(await s.hid('opened'), [], 'the removal steps, as ever: nothing is opened by itself');
        const label = `Connect dongle 1 (“${DEFAULT_INFO2}”)`;
        await tabTo(s, NOTICE_BUTTON, { text: label });
        const [button] = await accessibleNodes(s, NOTICE_BUTTON);
        assert.deepEqual([button.role, button.name.replace(/[\u2068\u2069]/g, ''), button.focusable], ['button', label, true]);
        const pressed = await s.peek(() => performance.now());
        await s.page.keyboard.press('Enter');
        await uses(s, 'a', DEFAULT_INFO2);
        // As an arrival: the window waits its 500 ms before it looks.
        const [open] = await s.peek((t) => window.__fakeHid.log('open').filter((e) => e.at > t), pressed);
        assert.ok(open.at - pressed >= 450, `opened ${open.at - pressed} ms after the key`);
        assert.equal(await notice(s), '', 'one dongle, and the window uses it: nothing to say');
    },
);

pageTest(
    'with two granted dongles the page says which one the window uses, and the window menu switches, by keyboard too',
    { setup: TWO_GRANTED },
    async (s) => {
        await uses(s, 'a', FIRST);
        await waitForNotice(s, /2 granted dongles are plugged in: the window uses dongle 1 \(“SN first”\)\. The window menu switches/);
        const entries = await openMenuByKeyboard(s);
        assert.ok(entries.includes('Use dongle 2'), `the menu offers the other dongle: ${entries}`);
        assert.ok(!entries.some((e) => e.startsWith('Use dongle 1')), 'not the one in use');
        await s.page.keyboard.press('2'); // its access key
        await uses(s, 'b', SECOND);
        await waitForNotice(s, /the window uses dongle 2 \(“SN second”\)/);
        // Now the first is the other one, and the menu names it by what it said.
        const again = await openMenuByKeyboard(s);
        assert.ok(again.includes('Use dongle 1 (“SN first”)'), `named: ${again}`);
        const items = await accessibleNodes(s, `${MENU} [role="menuitem"]`);
        assert.ok(
            items.some((i) => i.role === 'menuitem' && i.name.replace(/[\u2068\u2069]/g, '') === 'Use dongle 1 (“SN first”)'),
            'a screen reader reads the entry',
        );
        for (let i = 0; i < again.length; i += 1) {
            if (await s.peek(() => document.activeElement.textContent.trim().startsWith('Use dongle 1'))) {
                break;
            }
            await s.page.keyboard.press('ArrowDown');
        }
        await s.page.keyboard.press('Enter');
        await uses(s, 'a', FIRST);
        // One dongle left plugged in: the page says nothing of the others and offers none.
        await s.hid('unplug', 'b');
        await s.waitFor((sel) => document.querySelector(sel)?.textContent === '', [NOTICE], {
            what: 'the notice to go',
        });
        assert.ok(!(await openMenuByKeyboard(s)).some((e) => e.startsWith('Use dongle')));
        await s.page.keyboard.press('Escape');
    },
);

// Forgetting the dongle in use: the page's grant is revoked, and the window is as after a removal.
const FORGET = [
    {
        name: 'the only dongle',
        setup: [['addDongle', 'a']],
        after: /Press “Connect a dongle…” to grant one/,
    },
    { name: 'one of two', setup: TWO_GRANTED, after: /a granted dongle is plugged in/, offers: 'Connect dongle 1' },
];
for (const c of FORGET) {
    pageTest(`"Forget this dongle" in the window menu revokes the grant of ${c.name}`, { setup: c.setup }, async (s) => {
        await s.waitForText(ID.STATUS, TEXT.connected);
        await s.waitFor(() => window.__fakeHid.sent('a', 0x51).length > 0);
        await chooseMenuItem(s, 'Forget this dongle');
        await s.waitForText(ID.STATUS, TEXT.disconnected, { colour: COLOUR.red });
        assert.deepEqual([await s.text(ID.INFO1), await s.text(ID.INFO2)], [TEXT.default, TEXT.default]);
        assert.ok((await s.hid('log', 'forget')).some((e) => e.device === 'a' && e.iface === 'vendor'));
        assert.deepEqual(await s.hid('opened'), []);
        await waitForNotice(s, c.after);
        if (c.offers) {
            // The other dongle is offered under its new number: it is the only one now.
            assert.match(await s.peek((sel) => document.querySelector(sel)?.textContent, NOTICE_BUTTON), new RegExp(c.offers));
        }
        assert.ok(!(await s.hid('grants')).includes('a'), 'the browser holds no grant of it');
    });
}

pageTest(
    'a dongle’s text quoted by the page cannot reorder or break its sentence',
    {
        setup: [
            ['addDongle', 'a', { model: { info2: 'SN \u202eLIVE\u202c\nX' } }],
            ['addDongle', 'b', { model: { info2: SECOND } }],
        ],
    },
    async (s) => {
        await s.waitForText(ID.STATUS, TEXT.connected);
        await waitForNotice(s, /the window uses dongle 1 \(“SN \ufffdLIVE\ufffd\ufffdX”\)\. The window menu/);
        const raw = await s.peek((sel) => document.querySelector(sel).textContent, NOTICE);
        assert.doesNotMatch(raw, /[\u202a-\u202e\n]/);
    },
);
