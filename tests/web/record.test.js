// Recordings cross between the page and the native lunaferctl in both directions: what the page
// records, lunaferctl replays to the same texts; what lunaferctl or the virtual dongle recorded,
// the page replays to the same texts. A file that cannot be read changes nothing.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after } from 'node:test';
import { promisify } from 'node:util';

import { BOX, FILE_INPUT, NOTICE, READY, VIRTUAL_BUTTON } from './harness/contract.js';
import { parseRecording } from './harness/hidrec.js';
import { chooseMenuItem, MENU_ITEMS } from './harness/menu.js';
import { LUNAFERCTL, REPO } from './harness/paths.js';
import { pageTest } from './harness/session.js';
import {
    changesOf,
    COLOUR,
    DEFAULT_INFO1,
    DEFAULT_INFO2,
    formatAddress,
    ID,
    recordChanges,
    TEXT,
} from './harness/window.js';

const run = promisify(execFile);
assert.ok(
    fs.existsSync(LUNAFERCTL),
    `no lunaferctl at ${LUNAFERCTL}: build it (cmake --build --preset linux --target lunaferctl) or set LUNAFERCTL`,
);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'lunafer-web-record-'));
after(() => fs.rmSync(work, { recursive: true, force: true }));

async function lunaferctl(...args) {
    try {
        const { stdout, stderr } = await run(LUNAFERCTL, args, { timeout: 60_000 });
        return { code: 0, stdout, stderr };
    } catch (e) {
        if (typeof e.code !== 'number') {
            throw e;
        }
        return { code: e.code, stdout: e.stdout, stderr: e.stderr };
    }
}

// Saves the page's recording through its menu and gives the downloaded file's path.
async function saveRecording(s, folder) {
    await chooseMenuItem(s, MENU_ITEMS.save);
    const deadline = Date.now() + 10_000;
    for (;;) {
        const done = fs.readdirSync(folder).filter((f) => f.endsWith('.hidrec'));
        if (done.length === 1) {
            return path.join(folder, done[0]);
        }
        assert.ok(Date.now() < deadline, `no .hidrec downloaded into ${folder}: ${fs.readdirSync(folder)}`);
        await new Promise((r) => setTimeout(r, 50));
    }
}

const downloads = (name) => fs.mkdtempSync(path.join(work, `${name}-`));

const STATES = [
    // dongle code, keyboard code, qualifier -> the state text both programs show
    [1, 1, 0, TEXT.pairing],
    [2, 2, 0, TEXT.pairing],
    [3, 3, 1, TEXT.success],
];
const PAR = [0x12, 0x34, 0xab, 0x05, 0x00];

const folderA = downloads('watch');
pageTest(
    'a session recorded in the page plays back in lunaferctl to the same texts',
    // The dongle holds PAR before the page connects, so the first recorded poll carries it.
    {
        setup: [
            ['addDongle', 'a'],
            ['setStatus', 'a', { donglePar1: PAR }],
        ],
        downloads: folderA,
    },
    async (s) => {
        await s.waitForText(ID.INFO2, DEFAULT_INFO2);
        await s.waitForText(ID.DONGLE_PAR1, formatAddress(PAR));
        await recordChanges(s);
        for (const [dongleState, keyboardState, qualifier, text] of STATES) {
            await s.hid('setStatus', 'a', { dongleState, keyboardState, qualifier });
            await s.waitForText(ID.DONGLE_STATE, text);
            await s.waitForText(ID.KEYBOARD_STATE, text);
        }
        const file = await saveRecording(s, folderA);
        const text = fs.readFileSync(file, 'latin1');
        const events = parseRecording(text);
        assert.equal(events[0].tag, 'V', 'the native format');
        assert.ok(
            !/mi_00|mi_01|keyboard/i.test(
                text
                    .split('\n')
                    .filter((l) => !l.startsWith('#'))
                    .join('\n'),
            ),
            'only the vendor interface is recorded',
        );

        // lunaferctl status: the identification and the first poll, as the page showed them.
        const status = await lunaferctl('--replay', file, '--replay-speed', '0', 'status', '--json');
        assert.equal(status.code, 0, status.stderr);
        const first = JSON.parse(status.stdout);
        assert.equal(first.dongle.par1, formatAddress(PAR));
        // lunaferctl watch: every state the page went through, in the same order, then the end of the
        // recording, which is an unplug.
        const watch = await lunaferctl('--replay', file, '--replay-speed', '0', 'watch', '--json');
        assert.equal(watch.code, 1, watch.stderr + watch.stdout);
        const lines = watch.stdout
            .trim()
            .split('\n')
            .map((l) => JSON.parse(l))
            .filter((o) => o.dongle);
        const ctlStates = lines.map((o) => o.dongle.state).filter((t, i, all) => i === 0 || t !== all[i - 1]);
        const pageStates = (await changesOf(s, ID.DONGLE_STATE))
            .map(([t]) => t)
            .filter((t, i, all) => i === 0 || t !== all[i - 1]);
        assert.deepEqual(ctlStates.slice(-pageStates.length), pageStates);
        assert.equal(lines.at(-1).keyboard.state, TEXT.success);
        const info = await lunaferctl('--replay', file, '--replay-speed', '0', 'info', '--json');
        assert.ok(info.stdout.includes(DEFAULT_INFO1) && info.stdout.includes(DEFAULT_INFO2), info.stdout);
    },
);

const folderV = downloads('virtual');
pageTest(
    'a session with the virtual dongle, recorded in the page, plays back in lunaferctl',
    { downloads: folderV },
    async (s) => {
        await s.click(VIRTUAL_BUTTON);
        await s.waitForText(ID.INFO1, DEFAULT_INFO1);
        await s.waitFor(
            (id) => !/Default/.test(document.querySelector(`[data-control-id="${id}"]`).textContent),
            [ID.DONGLE_PAR1],
            { what: 'a poll' },
        );
        const w = await s.window();
        const file = await saveRecording(s, folderV);
        const status = await lunaferctl('--replay', file, '--replay-speed', '0', 'status', '--json');
        assert.equal(status.code, 0, status.stderr);
        const shown = JSON.parse(status.stdout);
        assert.deepEqual(
            [shown.dongle.par1, shown.dongle.par2, shown.keyboard.par1, shown.keyboard.par2, shown.dongle.state],
            [
                w[ID.DONGLE_PAR1].text,
                w[ID.DONGLE_PAR2].text,
                w[ID.KEYBOARD_PAR1].text,
                w[ID.KEYBOARD_PAR2].text,
                w[ID.DONGLE_STATE].text,
            ],
        );
    },
);

// Opens a recording in the page through its file input, as the menu's entry does.
async function openRecording(s, file) {
    const input = await s.page.$(FILE_INPUT);
    assert.ok(input, 'the page has a file input for recordings');
    await input.uploadFile(file);
}

// The state text each accepted status reply of a recording shows, repeats dropped.
function shownStates(events) {
    const names = { 0: TEXT.default, 1: TEXT.pairing, 2: TEXT.pairing, 3: TEXT.success, 10: TEXT.failure };
    const states = events
        .filter((e) => e.tag === 'E' && e.bytes?.length === 64 && e.bytes[1] === 0x51)
        .map((e) => (e.bytes[53] === 3 && e.bytes[41] === 0 ? TEXT.default : (names[e.bytes[53]] ?? TEXT.default)));
    return states.filter((t, i) => i === 0 || t !== states[i - 1]);
}

pageTest("the window's own recording from the native program replays in the page to the same texts", {}, async (s) => {
    const file = path.join(REPO, 'tests', 'recordings', 'window-pairing.hidrec');
    const events = parseRecording(fs.readFileSync(file, 'latin1'));
    const lastStatus = events.filter((e) => e.tag === 'E' && e.bytes?.[1] === 0x51).at(-1).bytes;
    const address = (first) => formatAddress(Array.from(lastStatus.subarray(first, first + 5)).reverse());
    await recordChanges(s);
    await openRecording(s, file);
    await s.waitForText(ID.INFO1, 'Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8');
    await s.waitForText(ID.INFO2, 'SN 4C-55-4E-41-46');
    // Played to its end, the recording leaves the dongle unplugged; the pairing texts stay.
    await s.waitForText(ID.STATUS, TEXT.disconnected, { colour: COLOUR.red, timeout: 20_000 });
    const w = await s.window();
    assert.deepEqual(
        [w[ID.DONGLE_PAR1].text, w[ID.DONGLE_PAR2].text, w[ID.KEYBOARD_PAR1].text, w[ID.KEYBOARD_PAR2].text],
        [address(59), address(54), address(48), address(43)],
    );
    assert.deepEqual([w[ID.DONGLE_STATE].text, w[ID.DONGLE_STATE].colour], [TEXT.success, COLOUR.green]);
    // Every state the recording's replies carry, in order; the recorded click on "Enter pairing
    // mode" went through the window's own button, or the replay would have stopped.
    const seen = (await changesOf(s, ID.DONGLE_STATE)).map(([t]) => t).filter((t) => t !== TEXT.default);
    assert.deepEqual(
        seen,
        shownStates(events).filter((t) => t !== TEXT.default),
    );
    assert.equal(await s.box(), null, 'no departure');
});

// A recording whose write and first read say they took an hour: the page waits no longer than a
// poll period for each, and plays on at once.
pageTest('a recording of hour-long waits replays in the page without them', {}, async (s) => {
    await openRecording(s, path.join(REPO, 'tests', 'recordings', 'hour-wait.hidrec'));
    // The poll's address, which stays after the recording's end (an unplug).
    await s.waitForText(ID.DONGLE_PAR1, '3C-5E-81-B4-0C');
});

// A recording cut short (a full disk): the page plays it up to the cut, then says where it was cut.
pageTest('a recording cut short replays up to its cut, then says so', {}, async (s) => {
    const lines = fs.readFileSync(path.join(REPO, 'tests', 'recordings', 'status.hidrec'), 'latin1').split('\n');
    const poll = lines.findIndex((l) => l.startsWith('W: ') && / 64 01 51 /.test(l));
    const file = path.join(work, 'cut.hidrec');
    fs.writeFileSync(file, lines.slice(0, poll + 1).join('\n') + '\n' + lines[poll + 1].slice(0, 30));
    await openRecording(s, file);
    await s.waitForText(ID.INFO2, 'SN 4C-55-4E-41-46');
    const box = await s.waitForBox(10_000);
    assert.ok(
        box.text.startsWith(`The replay of cut.hidrec stops at line ${poll + 2}, where the recording was cut: `),
        box.text,
    );
});

// A recording the program goes another way from: the box names the file and the line, as the
// native windows' does, and the window stays usable.
pageTest('a recording the page departs from is a message with its line, and the window goes on', {}, async (s) => {
    const original = fs.readFileSync(path.join(REPO, 'tests', 'recordings', 'window-pairing.hidrec'), 'latin1');
    const lines = original.split('\n');
    // The first written report asks for the identification (0x0d); the recording says 0x0e instead.
    const written = lines.findIndex((l) => l.startsWith('W: '));
    lines[written] = lines[written].replace(/ ok 64 01 0d /, ' ok 64 01 0e ');
    assert.notEqual(lines.join('\n'), original, 'the written report was changed');
    const file = path.join(work, 'departs.hidrec');
    fs.writeFileSync(file, lines.join('\n'));
    await openRecording(s, file);
    // The write that departed fails in the window first ("hid 错误0xe001"), as any failed write does;
    // the departure is said once that call has returned.
    let box = await s.waitForBox(10_000);
    for (let shown = 0; !box.text.startsWith('The program departs') && shown < 3; shown += 1) {
        const closed = box.text;
        await s.page.keyboard.press('Enter');
        const deadline = Date.now() + 10_000;
        do {
            await new Promise((r) => setTimeout(r, 50));
            box = await s.box();
        } while ((box === null || box.text === closed) && Date.now() < deadline);
        assert.ok(box, `no box after "${closed}"`);
    }
    assert.ok(
        box.text.startsWith(`The program departs from the recording departs.hidrec at line ${written + 1}: `),
        box.text,
    );
    assert.deepEqual([box.caption, box.icon], ['Lunafer', 'error']);
    await s.page.keyboard.press('Enter');
    await s.waitForNoBox();
    // The page goes on: the virtual dongle takes the replay's place.
    await s.click(VIRTUAL_BUTTON);
    await s.waitForText(ID.INFO1, DEFAULT_INFO1);
    await s.waitForText(ID.STATUS, TEXT.connected);
});

pageTest(
    'a session lunaferctl records now replays in the page: its texts, then the unplug where it ended; the dongle is let go',
    { setup: [['addDongle', 'a']] },
    async (s) => {
        const file = path.join(work, 'ctl-status.hidrec');
        const live = await lunaferctl('--simulate', '--record', file, 'status', '--json');
        assert.equal(live.code, 0, live.stderr);
        const shown = JSON.parse(live.stdout);
        await s.waitForText(ID.INFO2, DEFAULT_INFO2);
        await openRecording(s, file);
        // The replay takes the window's place: the real dongle is closed and no longer polled.
        await s.waitFor(() => window.__fakeHid.opened().length === 0, [], { what: 'the dongle to be closed' });
        const closedAt = await s.peek(() => window.__fakeHid.log('close').at(-1).at);
        await s.waitForText(ID.DONGLE_PAR1, shown.dongle.par1, { timeout: 10_000 });
        const w = await s.window();
        assert.deepEqual(
            [
                w[ID.DONGLE_PAR2].text,
                w[ID.KEYBOARD_PAR1].text,
                w[ID.KEYBOARD_PAR2].text,
                w[ID.DONGLE_STATE].text,
                w[ID.KEYBOARD_STATE].text,
            ],
            [shown.dongle.par2, shown.keyboard.par1, shown.keyboard.par2, shown.dongle.state, shown.keyboard.state],
        );
        // The window polls on past the recording's one poll and finds the dongle gone.
        await s.waitForText(ID.STATUS, TEXT.disconnected, { colour: COLOUR.red, timeout: 10_000 });
        assert.equal(await s.text(ID.INFO1), TEXT.default, 'the unplug resets the identification lines');
        assert.equal(await s.box(), null, 'no departure');
        assert.equal(await s.peek((t) => window.__fakeHid.log('send').filter((e) => e.at > t).length, closedAt), 0);
    },
);

// Files the page cannot read: a message naming the line, and the window as it was.
const BAD_FILES = [
    {
        name: 'a bad hex byte',
        line: 3,
        text: 'V: 1 lunaferctl 1.0.0.4 linux\nO: 000000.000001 1 p ok\nE: 000000.000002 1 200 0 completed 2 01 xz\n',
    },
    { name: 'no version line', line: 1, text: 'L: 000000.000001 ok 0\n', dropped: true },
    { name: 'a cut-off version line', line: 1, text: 'V: 1 lunaferctl 1.0.0.4 lin' },
];

// Drops a file on the page, as a file dragged from the desktop.
function dropFile(s, name, text) {
    return s.peek(
        (n, t) => {
            const data = new DataTransfer();
            data.items.add(new File([t], n, { type: '' }));
            const target = document.querySelector('main') ?? document.body;
            for (const type of ['dragenter', 'dragover', 'drop']) {
                target.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data }));
            }
            return true;
        },
        name,
        text,
    );
}
for (const c of BAD_FILES) {
    pageTest(
        `a recording with ${c.name}${c.dropped ? ', dropped on the page,' : ''} is a message with its line number and changes nothing`,
        { setup: [['addDongle', 'a']] },
        async (s) => {
            await s.waitForText(ID.INFO2, DEFAULT_INFO2);
            await s.waitForText(ID.DONGLE_PAR1, '0C-B4-81-5E-3C');
            const before = await s.window();
            const file = path.join(work, `bad-${c.line}.hidrec`);
            fs.writeFileSync(file, c.text);
            await (c.dropped ? dropFile(s, path.basename(file), c.text) : openRecording(s, file));
            const box = await s.waitForBox();
            assert.ok(new RegExp(`\\b${c.line}\\b`).test(box.text), `the message names line ${c.line}: ${box.text}`);
            assert.deepEqual([box.caption, box.icon], ['Lunafer', 'error']);
            await s.page.keyboard.press('Enter');
            await s.waitForNoBox();
            // The dongle stays connected and polled.
            const polls = (await s.hid('sent', 'a', 0x51)).length;
            await s.waitFor((n) => window.__fakeHid.sent('a', 0x51).length > n + 1, [polls], {
                what: 'the poll to go on',
            });
            assert.deepEqual(await s.window(), before);
        },
    );
}

// Whether each word reads left to right where `selector` shows it: the left edges of its
// letters, laid out, increase. A bidi control that leaks out of a file's name lays the words
// after it out right to left.
function readsLeftToRight(s, selector, words) {
    return s.peek(
        (sel, all) => {
            const el = document.querySelector(sel);
            const node = el && [...el.childNodes].find((n) => n.nodeType === Node.TEXT_NODE);
            return all.map((word) => {
                const at = node ? node.data.lastIndexOf(word) : -1;
                if (at < 0) {
                    return `${word}: not shown in ${JSON.stringify(el?.textContent)}`;
                }
                const lefts = [...word].map((_, i) => {
                    const range = document.createRange();
                    range.setStart(node, at + i);
                    range.setEnd(node, at + i + 1);
                    return range.getBoundingClientRect().left;
                });
                return lefts.every((x, i) => i === 0 || x > lefts[i - 1]) ? true : `${word}: ${lefts.join(' ')}`;
            });
        },
        selector,
        words,
    );
}

// A dropped file whose name holds a right-to-left override ("report" RLO "cerdih.exe" shows as
// "reportexe.hidrec"): the page's message shows the name with the override escaped, as every
// program shows a name the user gave, and its own words stay in their order.
pageTest(
    "a bidi control in a dropped file's name is shown escaped and reorders nothing of the message",
    { setup: [['addDongle', 'a']] },
    async (s) => {
        await s.waitForText(ID.INFO2, DEFAULT_INFO2);
        const name = '\u2067x\u2069\u200f report\u202ecerdih.exe';
        await dropFile(s, name, 'L: 000000.000001 ok 0\n');
        const box = await s.waitForBox();
        assert.ok(box.text.includes('\\u2067x\\u2069\\u200F report\\u202Ecerdih.exe'), box.text);
        assert.ok(!/[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/.test(box.text), `a bidi control is left: ${box.text}`);
        const text = `${BOX.open} .box-text`;
        assert.deepEqual(await readsLeftToRight(s, text, ['Cannot', 'line', 'recording']), [true, true, true]);
        await s.page.keyboard.press('Enter');
        await s.waitForNoBox();
    },
);

// A file the page refuses before the program reads it (larger than 64 MiB): its notice names the
// file by the same rule.
pageTest('a bidi control in the name of a file too large to replay reorders nothing of the notice', {}, async (s) => {
    await s.waitFor(READY, [], { what: 'the window' });
    await s.peek(() => {
        const data = new DataTransfer();
        data.items.add(new File([new Uint8Array(64 * 1024 * 1024 + 1)], 'big\u202ecerdih.exe'));
        document.body.dispatchEvent(new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: data }));
        return true;
    });
    const shown = await s.waitFor(
        (sel) => document.querySelector(sel)?.textContent.includes('64 MiB') && document.querySelector(sel).textContent,
        [NOTICE],
        { what: 'the notice' },
    );
    assert.ok(shown.startsWith('big\\u202Ecerdih.exe is larger than 64 MiB'), shown);
    assert.deepEqual(await readsLeftToRight(s, NOTICE, ['larger', 'replays']), [true, true]);
});
