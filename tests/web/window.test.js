// The window as the desktop one shows itself: first shown once its start-up has run, and a
// dongle's text drawn as a static control draws it (clipped to its control, control characters
// as boxes).
import assert from 'node:assert/strict';

import { CONTROL } from './harness/contract.js';
import { inkOn, paintedIn } from './harness/pixels.js';
import { pageTest } from './harness/session.js';
import { DEFAULT_INFO1, DEFAULT_INFO2, ID, TEXT } from './harness/window.js';

const WINDOW_GREY = [240, 240, 240];

// Notes, in the page, each state of the status and identification lines while the window can be
// seen: a mutation observer runs after every task that changed the page, before it is painted.
// Nothing is painted before the page's style sheet has come (it is render-blocking).
function watchShownStates() {
    const seen = [];
    Object.defineProperty(window, '__shownStates', { value: seen });
    const note = () => {
        const shown = document.querySelector('main.window');
        const style = shown && getComputedStyle(shown);
        if (!style || style.position !== 'relative' || style.visibility !== 'visible' || !shown.getClientRects().length) {
            return;
        }
        const text = (id) => document.querySelector(`[data-control-id="${id}"]`)?.textContent ?? '(none)';
        const state = [text(1000), text(1003), text(1004)].join(' | ');
        if (seen.at(-1) !== state) {
            seen.push(state);
        }
    };
    new MutationObserver(note).observe(document, { subtree: true, childList: true, characterData: true, attributes: true });
}

for (const c of [
    {
        name: 'a granted dongle: connected and identified',
        setup: [['addDongle', 'a']],
        first: `${TEXT.connected} | ${DEFAULT_INFO1} | ${DEFAULT_INFO2}`,
    },
    { name: 'no dongle: disconnected', setup: [], first: `${TEXT.disconnected} | ${TEXT.default} | ${TEXT.default}` },
]) {
    pageTest(
        `the window is first shown once its start-up has run (${c.name})`,
        { setup: c.setup, beforeLoad: watchShownStates },
        async (s) => {
            await s.waitFor((first) => window.__shownStates.includes(first), [c.first], {
                what: `the window to be shown with ${c.first}`,
            });
            const states = await s.peek(() => window.__shownStates);
            assert.deepEqual(states, [c.first], 'no state before the start-up was ever shown');
        },
    );
}

// The rectangles of two controls, in the viewport's CSS pixels.
const rectsOf = (s, ...ids) =>
    s.peek(
        (selector, wanted) =>
            wanted.map((id) => {
                const r = document.querySelector(`${selector}[data-control-id="${id}"]`).getBoundingClientRect();
                return { x: r.x, y: r.y, width: r.width, height: r.height, bottom: r.bottom, right: r.right };
            }),
        CONTROL,
        ids,
    );

pageTest(
    "a dongle's text with line breaks stays inside its control, as a static control clips it",
    {
        setup: [['addDongle', 'a', { model: { info2: `SN 4C\n${'WWWWWWWWW\n'.repeat(4)}` } }]],
    },
    async (s) => {
        await s.waitForText(ID.INFO2, `SN 4C\n${'WWWWWWWWW\n'.repeat(4)}`);
        await s.waitFor(() => !document.querySelector('main.window').hasAttribute('data-starting'));
        // Between the second identification line and the dongle's row the window is empty.
        const [line, state] = await rectsOf(s, ID.INFO2, ID.DONGLE_STATE);
        assert.ok(state.y - line.bottom > 8, `room below the line: ${JSON.stringify([line, state])}`);
        const below = await paintedIn(s.page, { x: line.x, y: line.bottom + 1, width: line.width, height: state.y - line.bottom - 2 });
        assert.equal(inkOn(below, WINDOW_GREY), 0, 'nothing of the text is drawn below its control');
        // The first line is there.
        assert.ok(inkOn(await paintedIn(s.page, line), WINDOW_GREY) > 0);
    },
);

pageTest(
    "a dongle's control characters show as boxes, as the desktop windows draw them; a tab stays, a carriage return breaks",
    // A, SOH, B, form feed, C, NEL (a C1 character: the bytes are not UTF-8, so Latin-1), D, DEL,
    // E, tab, F, a lone carriage return, G.
    { setup: [['addDongle', 'a', { model: { info2: [0x41, 0x01, 0x42, 0x0c, 0x43, 0x85, 0x44, 0x7f, 0x45, 0x09, 0x46, 0x0d, 0x47] } }]] },
    async (s) => {
        const shown = 'A\u25a1B\u25a1C\u25a1D\u25a1E\tF\nG';
        await s.waitForText(ID.INFO2, shown);
        await s.waitFor(() => !document.querySelector('main.window').hasAttribute('data-starting'));
        // Each box is drawn, whatever the face has for the character it stands for.
        const boxes = await s.peek((selector) => {
            const text = document.querySelector(selector).firstChild;
            const out = [];
            for (let i = 0; i < text.length; i += 1) {
                if (text.data[i] === '\u25a1') {
                    const range = document.createRange();
                    range.setStart(text, i);
                    range.setEnd(text, i + 1);
                    const r = range.getBoundingClientRect();
                    out.push({ x: r.x, y: r.y, width: r.width, height: r.height });
                }
            }
            return out;
        }, `${CONTROL}[data-control-id="${ID.INFO2}"]`);
        assert.equal(boxes.length, 4);
        for (const box of boxes) {
            assert.ok(box.width >= 3, `a box has room: ${JSON.stringify(box)}`);
            assert.ok(inkOn(await paintedIn(s.page, box), WINDOW_GREY) > 0, `a box is drawn: ${JSON.stringify(box)}`);
        }
    },
);
