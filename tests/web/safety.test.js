// Safety: a dongle's bytes reach the page as text only; the page's policy lets in nothing but its
// own files, and it works with the network gone once loaded.
import assert from 'node:assert/strict';

import { CONTROL } from './harness/contract.js';
import { chooseMenuItem, MENU_ITEMS } from './harness/menu.js';
import { pageTest } from './harness/session.js';
import { DEFAULT_INFO1, ID, TEXT } from './harness/window.js';

const DONGLE = [['addDongle', 'a']];

// Pairs of identification texts, each shown as written. The first pair is the dongle's at start;
// each other one comes with a replug.
const TEXTS = [
    { name: 'markup', info1: '<img src=x onerror=alert(1)>', info2: '<script>alert(2)</script>' },
    {
        name: 'entities, quotes and bytes that are not UTF-8',
        info1: '&lt;b&gt;&amp;"\'`${x}',
        info2: [0x53, 0x4e, 0x20, 0xc0, 0xff, 0x41],
        shown2: 'SN \u00c0\u00ffA',
    },
    {
        name: 'UTF-8, and fifty characters with bytes past them',
        info1: '序列号 4C-55',
        info2: 'x'.repeat(48) + 'yz' + 'TAILTAIL',
        shown2: 'x'.repeat(48) + 'yz',
    },
];

pageTest(
    "the dongle's texts show as written and never as markup",
    { setup: [['addDongle', 'a', { model: TEXTS[0] }]] },
    async (s) => {
        for (const [i, c] of TEXTS.entries()) {
            if (i > 0) {
                await s.hid('setTexts', 'a', { info1: c.info1, info2: c.info2 });
                await s.hid('unplug', 'a');
                await s.waitForText(ID.STATUS, TEXT.disconnected);
                await s.hid('plug', 'a');
            }
            await s.waitForText(ID.INFO2, c.shown2 ?? c.info2);
            await s.waitForText(ID.INFO1, c.info1);
            const children = await s.peek(
                (sel) =>
                    [...document.querySelectorAll(sel)].flatMap((el) =>
                        [...el.querySelectorAll('*')].map((x) => x.tagName),
                    ),
                CONTROL,
            );
            assert.deepEqual(children, [], `${c.name}: no element grew inside a control`);
        }
        assert.equal(await s.peek(() => document.querySelectorAll('img[src="x"], script:not([src])').length), 0);
        assert.deepEqual(s.dialogs, [], 'no alert ran');
        assert.ok(!s.requests.some((u) => u.endsWith('/x')), 'the markup fetched nothing');
    },
);

// The policy as the page declares it, taken apart by directive.
function parsePolicy(text) {
    return Object.fromEntries(
        text
            .split(';')
            .map((d) => d.trim().split(/\s+/))
            .filter((d) => d[0])
            .map(([k, ...v]) => [k, v]),
    );
}

pageTest(
    "the policy lets in the site's own files only; what it refuses is refused and reported",
    { setup: DONGLE, allowTroubles: true },
    async (s) => {
        await s.waitForText(ID.INFO1, DEFAULT_INFO1);
        const declared = await s.peek(() =>
            [...document.querySelectorAll('meta[http-equiv="Content-Security-Policy" i]')].map((m) => m.content),
        );
        assert.equal(declared.length, 1, 'one policy, in the page itself (a static host sends no header)');
        const policy = parsePolicy(declared[0]);
        const scripts = policy['script-src'] ?? policy['default-src'];
        assert.ok(scripts, 'scripts are governed');
        for (const [directive, sources] of Object.entries(policy)) {
            for (const source of sources) {
                // Images the page makes itself (data: and blob: URLs) are no remote resource.
                const madeHere = directive === 'img-src' && (source === 'data:' || source === 'blob:');
                assert.ok(
                    madeHere ||
                        !/^(https?:|wss?:|\*|data:|blob:|'unsafe-inline'|'unsafe-eval'|'unsafe-hashes')/.test(source),
                    `${directive} allows ${source}`,
                );
            }
        }
        // Everything the page loaded came from its own origin.
        const origin = new URL(s.page.url()).origin;
        assert.deepEqual(
            s.requests.filter((u) => !u.startsWith(origin) && !u.startsWith('data:') && !u.startsWith('blob:')),
            [],
        );
        // And the policy holds: an inline script, an inline handler and a remote image are refused.
        await s.peek(() => {
            const script = document.createElement('script');
            script.textContent = 'window.__inlineRan = true;';
            document.body.append(script);
            const img = document.createElement('img');
            img.setAttribute('onerror', 'window.__handlerRan = true');
            img.src = 'http://example.invalid/x.png';
            document.body.append(img);
            return true;
        });
        await s.waitFor(() => window.__pageWatch.violations.length >= 3, [], {
            what: 'the three refusals to be reported',
        });
        assert.deepEqual(await s.peek(() => [window.__inlineRan ?? false, window.__handlerRan ?? false]), [
            false,
            false,
        ]);
        const { violations, errors } = await s.troubles();
        assert.equal(violations.length, 3, violations.join('\n'));
        assert.deepEqual(errors, []);
        assert.deepEqual(s.dialogs, []);
    },
);

pageTest(
    'with the network gone after the load, the page goes on: plugging, pairing, boxes, the About box',
    { setup: DONGLE },
    async (s) => {
        await s.waitForText(ID.INFO1, DEFAULT_INFO1);
        await s.page.setOfflineMode(true);
        await s.hid('unplug', 'a');
        await s.waitForText(ID.STATUS, TEXT.disconnected);
        await s.clickControl(ID.ENTER_PAIRING);
        assert.equal((await s.waitForBox()).text, TEXT.notConnected);
        await s.page.keyboard.press('Enter');
        await s.waitForNoBox();
        await s.hid('plug', 'a');
        await s.waitForText(ID.INFO1, DEFAULT_INFO1);
        await s.clickControl(ID.ENTER_PAIRING);
        await s.waitForText(ID.DONGLE_STATE, TEXT.success, { timeout: 8000 });
        await chooseMenuItem(s, MENU_ITEMS.about);
        await s.waitFor(() => document.querySelector('dialog[open]:not([role="alertdialog"])') !== null, [], {
            what: 'the About box',
        });
        await s.page.keyboard.press('Escape');
        assert.deepEqual(s.failedRequests, []);
    },
);
