// The page's notices say the state now, and the page says where WebHID cannot work and where it
// can; what they offer works with the keyboard, a screen reader, a dark scheme and 200 % zoom.
import assert from 'node:assert/strict';

import { accessibleNodes } from './harness/ax.js';
import { contrast } from './harness/colours.js';
import { CONNECT_BUTTON, NOTICE, NOTICE_BUTTON, NOTICE_LINK, VIRTUAL_BUTTON } from './harness/contract.js';
import { tabTo } from './harness/keyboard.js';
import { pageTest } from './harness/session.js';
import { COLOUR, DEFAULT_INFO1, DEFAULT_INFO2, ID, TEXT } from './harness/window.js';

const notice = (s) => s.peek((sel) => document.querySelector(sel)?.textContent ?? '', NOTICE);

function waitForNotice(s, pattern, timeout = 5000) {
    return s.waitFor(
        (selector, source) => new RegExp(source).test(document.querySelector(selector)?.textContent ?? ''),
        [NOTICE, pattern.source],
        { what: `the notice to say ${pattern}`, timeout },
    );
}

async function connected(s) {
    await s.waitForText(ID.STATUS, TEXT.connected, { colour: COLOUR.darkGreen });
    await s.waitForText(ID.INFO2, DEFAULT_INFO2);
}

// Notices of a state that then changes: the dongle connects, and the notice must not stay.
const UNPLUGGED = [['addDongle', 'a', { present: false }]];
const STALE = [
    {
        name: 'the udev rule notice of a dongle that would not open',
        setup: [
            ['addDongle', 'a'],
            ['failOpen', 'a', true],
        ],
        said: /could not open the dongle.*udev rule/,
        async connect(s) {
            await s.hid('failOpen', 'a', false);
            await s.hid('unplug', 'a');
            await s.hid('plug', 'a');
        },
    },
    {
        name: 'the error of a chooser the browser refused',
        setup: UNPLUGGED,
        async cause(s) {
            await s.hid('pick', 'refuse');
            await s.click(CONNECT_BUTTON);
        },
        said: /did not grant a dongle \(SecurityError: .*permissions policy/,
    },
    {
        name: 'a chooser the user cancelled',
        setup: UNPLUGGED,
        async cause(s) {
            await s.hid('pick', 'cancel');
            await s.click(CONNECT_BUTTON);
        },
        said: /No dongle was chosen/,
    },
    { name: '"Press “Connect a dongle…” to grant one"', setup: UNPLUGGED, said: /to grant one/ },
];
for (const c of STALE) {
    pageTest(`${c.name}: gone once the dongle connects`, { setup: c.setup }, async (s) => {
        await c.cause?.(s);
        await waitForNotice(s, c.said);
        await (c.connect ?? ((x) => x.hid('plug', 'a')))(s);
        await connected(s);
        // One dongle, and the window uses it: the page has nothing to say.
        await s.waitFor((sel) => document.querySelector(sel)?.textContent === '', [NOTICE], {
            what: `the notice to go (it said ${JSON.stringify(await notice(s))})`,
        });
        // And it does not come back with the next polls.
        await s.waitFor(() => window.__fakeHid.sent('a', 0x51).length >= 2);
        assert.equal(await notice(s), '');
    });
}

pageTest(
    'a page that is not a secure context: the true cause, the button disabled, where the page works, the virtual dongle',
    { insecure: true, hid: false, colorScheme: 'dark' },
    async (s) => {
        assert.equal(await s.peek(() => window.isSecureContext), false);
        const cause = /only to secure pages: open this page over https, or on this computer as http:\/\/localhost\/, in Chrome, Edge or another Chromium browser on a desktop computer/;
        await waitForNotice(s, cause);
        const [button] = await accessibleNodes(s, CONNECT_BUTTON);
        assert.deepEqual([button.role, button.disabled], ['button', true]);
        assert.match(button.description, /only to secure pages/, 'a screen reader hears why');
        // Where the programs run without a browser: a link to how to install them, which the site ships.
        const [link] = await accessibleNodes(s, NOTICE_LINK);
        assert.equal(link.role, 'link');
        assert.match(link.name, /desktop programs/);
        const [status, page] = await s.peek(async (sel) => {
            const response = await fetch(document.querySelector(sel).href);
            return [response.status, await response.text()];
        }, NOTICE_LINK);
        assert.equal(status, 200);
        assert.match(page, /lunafer_&lt;version&gt;_amd64\.deb|lunafer_<version>_amd64\.deb/);
        assert.match(page, /Lunafer-&lt;version&gt;-windows-x64\.zip|Lunafer-<version>-windows-x64\.zip/);
        // Readable under the dark scheme: the notice and its link on the page's background.
        const paints = await s.peek(
            (sel, a) =>
                [sel, a].map((x) => [getComputedStyle(document.querySelector(x)).color, getComputedStyle(document.body).backgroundColor]),
            NOTICE,
            NOTICE_LINK,
        );
        for (const [colour, background] of paints) {
            assert.ok(contrast(colour, background) >= 4.5, `${colour} on ${background}`);
        }

        // A click keeps the true cause; the button does nothing else.
        await s.click(CONNECT_BUTTON);
        assert.match(await notice(s), cause);
        assert.doesNotMatch(await notice(s), /no WebHID/);
        await s.click(VIRTUAL_BUTTON);
        await s.waitForText(ID.STATUS, TEXT.connected, { colour: COLOUR.darkGreen });
        await s.waitForText(ID.INFO1, DEFAULT_INFO1);
        await waitForNotice(s, /virtual dongle runs/);
        // On the virtual dongle, a click on it says again why it cannot act.
        await s.click(CONNECT_BUTTON);
        await waitForNotice(s, /only to secure pages.*virtual dongle runs/);
    },
);

pageTest(
    'what a notice offers at 200 % zoom of a narrow window: on the screen, reached by Tab, read as a button',
    {
        setup: [
            ['addDongle', 'a'],
            ['addDongle', 'b', { model: { info2: 'SN second' } }],
        ],
        viewport: { width: 640, height: 760 },
    },
    async (s) => {
        await connected(s);
        await s.hid('unplug', 'a');
        await waitForNotice(s, /a granted dongle is plugged in/);
        await s.setZoom(2);
        await s.waitFor(() => window.devicePixelRatio === 2);
        const box = await s.peek((sel) => {
            const r = document.querySelector(sel).getBoundingClientRect();
            return { left: r.left, right: r.right, width: innerWidth };
        }, NOTICE_BUTTON);
        assert.ok(box.left >= 0 && box.right <= box.width, `the button is on the screen: ${JSON.stringify(box)}`);
        const [button] = await accessibleNodes(s, NOTICE_BUTTON);
        assert.deepEqual([button.role, button.name, button.focusable], ['button', 'Connect dongle 1', true]);
        const [line] = await accessibleNodes(s, NOTICE);
        assert.notEqual(line.live, 'off', 'the notice is announced');
        await tabTo(s, NOTICE_BUTTON, { text: 'Connect dongle 1' });
        await s.page.keyboard.press('Space');
        await s.waitForText(ID.INFO2, 'SN second');
    },
);

// Notices of something that went wrong and then ended by itself: the notice goes when it ends,
// though the dongles and the window's connection are as they were.
const ENDED = [
    {
        name: 'a report the browser took seconds to send, once it is sent',
        setup: [['addDongle', 'a']],
        async cause(s) {
            await connected(s);
            await s.hid('failWrites', 'a', [5000]);
        },
        said: /has not finished sending a report/,
        async end(s) {
            // Shown only once the write has ended and a later poll was answered.
            await s.hid('setStatus', 'a', { dongleState: 1 });
            await s.waitForText(ID.DONGLE_STATE, TEXT.pairing, { timeout: 8000 });
        },
        after: /^$/,
    },
    {
        name: 'a listing of the granted dongles that did not end, once a listing does',
        setup: [
            ['hangGetDevices', true],
            ['addForeign', 'm', { present: false }],
        ],
        async cause(s) {
            assert.equal((await s.waitForBox(8000)).text, TEXT.listFailed);
            await s.page.keyboard.press('Enter');
            await s.waitForNoBox();
        },
        said: /did not list the dongles/,
        async end(s) {
            // A device that is not a dongle: the listing has the same outcome, no dongle.
            await s.hid('hangGetDevices', false);
            const asked = (await s.hid('log', 'getDevices')).length;
            await s.hid('plug', 'm');
            await s.waitFor((n) => window.__fakeHid.log('getDevices').length > n, [asked], { what: 'a listing' });
        },
        after: /^The window uses the dongles you have granted this page\./,
    },
];
for (const c of ENDED) {
    pageTest(`${c.name}: its notice goes`, { setup: c.setup }, async (s) => {
        await c.cause(s);
        await waitForNotice(s, c.said, 8000);
        await c.end(s);
        await s.waitFor(
            (selector, said, after) => {
                const text = document.querySelector(selector)?.textContent ?? '';
                return !new RegExp(said).test(text) && new RegExp(after).test(text);
            },
            [NOTICE, c.said.source, c.after.source],
            { what: `the notice to say ${c.after} alone (it said ${JSON.stringify(await notice(s))})` },
        );
    });
}
