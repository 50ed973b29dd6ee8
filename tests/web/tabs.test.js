// Two tabs of one browser and one dongle: the dongle is one tab's at a time, the other says so,
// never touches it and takes it over only on the user's word; and a poll reads its own reply.
import assert from 'node:assert/strict';

import { NOTICE, NOTICE_BUTTON, VIRTUAL_BUTTON } from './harness/contract.js';
import { tabTo } from './harness/keyboard.js';
import { PageSession, pageTest } from './harness/session.js';
import { changesOf, COLOUR, DEFAULT_INFO1, DEFAULT_INFO2, ID, recordChanges, TEXT } from './harness/window.js';

const { statusReply, DECOY, formatAddress } = globalThis.LunaferDongleModel;

async function connected(s) {
    await s.waitForText(ID.STATUS, TEXT.connected, { colour: COLOUR.darkGreen });
    await s.waitForText(ID.INFO1, DEFAULT_INFO1);
    await s.waitForText(ID.INFO2, DEFAULT_INFO2);
}

function waitForNotice(s, pattern) {
    return s.waitFor(
        (selector, source) => new RegExp(source).test(document.querySelector(selector)?.textContent ?? ''),
        [NOTICE, pattern.source],
        { what: `the notice to say ${pattern}` },
    );
}

async function morePolls(s, key, n) {
    const start = (await s.hid('sent', key, 0x51)).length;
    await s.waitFor((k, wanted) => window.__fakeHid.sent(k, 0x51).length >= wanted, [key, start + n], {
        what: `${n} more polls to ${key}`,
    });
}

const TAKE_OVER = 'Use the dongle in this tab';
const CLEAN = { violations: [], errors: [], dialogs: [], failedRequests: [], wrongOpens: [] };

// Two tabs of one browser context on one dongle, whose model the first tab holds: the first has
// connected and the second says the dongle is in use in another tab when `body` runs. A click
// goes to the tab in front (a tab behind paints nothing, which puppeteer's click waits for).
function twoTabs(name, body) {
    pageTest(
        name,
        {
            setup: [
                ['addDongle', 'a'],
                ['share', 'a', { hostsModel: true }],
            ],
            timeout: 90_000,
        },
        async (first) => {
            await connected(first);
            const second = await PageSession.open({ beside: first, setup: [['addDongle', 'a'], ['share', 'a']] });
            try {
                await waitForNotice(second, /in use in another tab/);
                await body(first, second);
                assert.deepEqual(await second.troubles(), CLEAN, 'the second tab ran clean');
            } finally {
                await second.close();
            }
        },
    );
}

twoTabs(
    'a second tab leaves the dongle to the first and says so; on the user’s word it takes it over and the first lets go',
    async (first, second) => {
        assert.equal(await second.text(ID.STATUS), TEXT.disconnected);
        // The first tab polls on; the second has opened and sent nothing meanwhile.
        await morePolls(first, 'a', 3);
        assert.deepEqual(await second.hid('log', 'open'), []);
        assert.deepEqual(await second.hid('log', 'send'), []);

        await second.page.bringToFront();
        await tabTo(second, NOTICE_BUTTON, { text: TAKE_OVER });
        await second.page.keyboard.press('Enter');
        await connected(second);
        await waitForNotice(first, /took the dongle over/);
        await first.waitForText(ID.STATUS, TEXT.disconnected, { colour: COLOUR.red });
        assert.deepEqual(await first.hid('opened'), [], 'the first tab closed the dongle');
        const letGo = await first.peek(() => performance.now());
        await morePolls(second, 'a', 3);
        const sentSince = await first.peek((t) => window.__fakeHid.log('send').filter((e) => e.at > t).length, letGo);
        assert.equal(sentSince, 0, 'the first tab polls no more');
        // The second tab shows the dongle's state as it is now.
        await first.hid('setStatus', 'a', { dongleState: 1, keyboardState: 1 });
        await second.waitForText(ID.DONGLE_STATE, TEXT.pairing, { colour: COLOUR.olive });

        // And back, with a click in the first tab this time.
        await first.page.bringToFront();
        await first.click(NOTICE_BUTTON);
        await connected(first);
        await waitForNotice(second, /took the dongle over/);
        await second.waitForText(ID.STATUS, TEXT.disconnected);
    },
);

twoTabs('a tab that waits for the dongle takes it when the tab that has it lets go of it', async (first, second) => {
    await first.page.bringToFront();
    await first.click(VIRTUAL_BUTTON);
    await connected(second);
    await morePolls(second, 'a', 2);
    assert.deepEqual(await first.hid('opened'), []);
});

pageTest(
    'a poll reads its own reply: status reports queued before it are not taken for it',
    { setup: [['addDongle', 'a']] },
    async (s) => {
        await connected(s);
        const par = [0x11, 0x22, 0x33, 0x44, 0x55];
        await s.hid('setStatus', 'a', { donglePar1: par });
        await s.waitForText(ID.DONGLE_PAR1, formatAddress(par));
        await recordChanges(s);
        // Right after a poll's reply, a full queue of old replies (as another tab's polls or late
        // replies leave them): the next polls must show the dongle's state, not these.
        const replies = (await s.hid('log', 'input')).length;
        await s.waitFor((n) => window.__fakeHid.log('input').length > n, [replies], { what: 'a poll’s reply' });
        const decoy = Array.from(statusReply(DECOY));
        const queued = await s.peek((bytes) => {
            let n = 0;
            for (let i = 0; i < 32; i += 1) {
                n += window.__fakeHid.inject('a', 1, bytes) ? 1 : 0;
            }
            return n;
        }, decoy);
        assert.equal(queued, 32);
        await morePolls(s, 'a', 3);
        const shown = (await changesOf(s, ID.DONGLE_PAR1)).map(([text]) => text);
        assert.deepEqual(shown, [], `the dongle's PAR_1 stayed ${formatAddress(par)}: ${shown}`);
        assert.deepEqual(await changesOf(s, ID.DONGLE_STATE), []);
    },
);
