// The window as the desktop one shows itself: first shown once its start-up has run, and a
// dongle's text drawn as a static control draws it (clipped to its control, control characters
// as boxes).
import assert from 'node:assert/strict';

import { CONTROL } from './harness/contract.js';
import { inkOn, paintedIn } from './harness/pixels.js';
import { pageTest } from './harness/session.js';
import { DEFAULT_INFO1, DEFAULT_INFO2, ID, TEXT } from './harness/window.js';

const WINDOW_GREY = [240, 240, 240];

// Notes, in the page, each state of the status and identification lines while they can be seen:
// a mutation observer runs after every task that changed the page, before it is painted. Nothing
// is painted before the page's style sheet has come (it is render-blocking).
function watchShownStates() {
    const seen = [];
    Object.defineProperty(window, '__shownStates', { value: seen });
    const note = () => {
        const status = document.querySelector('[data-control-id="1000"]');
        const style = status && getComputedStyle(status);
        if (
            !style ||
            style.position !== 'absolute' ||
            style.visibility !== 'visible' ||
            !status.getClientRects().length
        ) {
            return;
        }
        const text = (id) => document.querySelector(`[data-control-id="${id}"]`)?.textContent ?? '(none)';
        const state = [text(1000), text(1003), text(1004)].join(' | ');
        if (seen.at(-1) !== state) {
            seen.push(state);
        }
    };
    new MutationObserver(note).observe(document, {
        subtree: true,
        childList: true,
        characterData: true,
        attributes: true,
    });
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
        `the window shows its state once its start-up has run (${c.name})`,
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
        const below = await paintedIn(s.page, {
            x: line.x,
            y: line.bottom + 1,
            width: line.width,
            height: state.y - line.bottom - 2,
        });
        assert.equal(inkOn(below, WINDOW_GREY), 0, 'nothing of the text is drawn below its control');
        // The first line is there.
        assert.ok(inkOn(await paintedIn(s.page, line), WINDOW_GREY) > 0);
    },
);

pageTest(
    "a dongle's control characters show as boxes, as the desktop windows draw them; a tab stays, a carriage return breaks",
    // A, SOH, B, form feed, C, NEL (a C1 character: the bytes are not UTF-8, so Latin-1), D, DEL,
    // E, tab, F, a lone carriage return, G.
    {
        setup: [
            [
                'addDongle',
                'a',
                { model: { info2: [0x41, 0x01, 0x42, 0x0c, 0x43, 0x85, 0x44, 0x7f, 0x45, 0x09, 0x46, 0x0d, 0x47] } },
            ],
        ],
    },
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

// Each control's place in the page, and whether it can be seen and clicked.
const placesOf = (s) =>
    s.peek(
        (selector) =>
            [...document.querySelectorAll(selector)].map((el) => {
                const r = el.getBoundingClientRect();
                return {
                    index: Number(el.dataset.index),
                    kind: el.tagName.toLowerCase(),
                    place: [r.x, r.y, r.width, r.height].map((v) => Math.round(v * 10) / 10),
                    seen: getComputedStyle(el).visibility === 'visible' && el.getClientRects().length > 0,
                    takesClicks: !el.closest('[inert]'),
                };
            }),
        CONTROL,
    );

// Held back until the test lets it come: the program's WebAssembly (the page's script runs, the
// program does not), or the page's script (nothing but the page and its style sheet: the window is
// placed by the style sheet alone; at 200 % zoom of a 720 px wide window it also scales it down to
// the page's width).
for (const variant of [
    { held: 'lunafer-core.wasm' },
    { held: 'lunafer-page.js' },
    { held: 'lunafer-page.js', viewport: { width: 360, height: 400 }, scale: 2, at: ', 200 % zoom, 360 px' },
]) {
    const { held, viewport, scale, at = '' } = variant;
    pageTest(
        `before the program runs (${held} held${at}), the window shows its frame and labels, no value and no button, takes no input; then nothing moves`,
        {
            setup: [['addDongle', 'a']],
            viewport,
            scale,
            beforeGoto: async (page) => {
                await page.setRequestInterception(true);
                page.on('request', (r) => (r.url().endsWith(`/${held}`) ? (page.heldProgram = r) : r.continue()));
            },
            ready: false,
        },
        async (s) => {
            // Not before the style sheet has come: until then nothing is drawn, but a script that
            // asks lays the page out without it.
            await s.waitFor(
                () => {
                    const w = document.querySelector('main.window');
                    const styled = document.querySelector('link[rel="stylesheet"]')?.sheet;
                    return styled && w && !w.hasAttribute('data-unplaced') && w.getClientRects().length > 0;
                },
                [],
                { what: 'the window to be placed and shown' },
            );
            const before = await placesOf(s);
            const zoom = () => getComputedStyle(document.querySelector('main.window')).zoom;
            const zoomBefore = await s.peek(zoom);
            assert.equal(Number(zoomBefore) < 1, viewport !== undefined, `the window's zoom: ${zoomBefore}`);
            for (const c of before) {
                assert.equal(c.takesClicks, false, `control ${c.index} takes no input yet`);
                assert.equal(
                    c.seen,
                    c.kind !== 'output' && c.kind !== 'button',
                    `control ${c.index} (${c.kind}): only the labels show`,
                );
            }
            assert.deepEqual(await s.hid('log', 'getDevices'), [], 'the program has not started');
            await s.page.heldProgram.continue();
            await s.waitForText(ID.INFO1, DEFAULT_INFO1);
            await s.waitFor(() => !document.querySelector('main.window').hasAttribute('data-starting'));
            const after = (await placesOf(s)).filter((c) => c.seen);
            assert.equal(await s.peek(zoom), zoomBefore, 'the window is scaled as before');
            assert.equal(after.length, before.length - 1, 'every control is shown but the hidden button');
            const placed = Object.fromEntries(before.map((c) => [c.index, c.place]));
            for (const c of after) {
                assert.deepEqual(
                    c.place,
                    placed[c.index],
                    `the program places control ${c.index} where the page had placed it`,
                );
                assert.ok(c.takesClicks);
            }
        },
    );
}
