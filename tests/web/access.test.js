// Everyone: the accessibility tree, the keyboard alone, a dark colour scheme, more contrast and
// forced colours, 200 % zoom and a narrow window.
import assert from 'node:assert/strict';

import { accessibleNodes } from './harness/ax.js';
import { contrast, hue, luminance } from './harness/colours.js';
import { inkOn, paintedIn } from './harness/pixels.js';
import { BOX, CONNECT_BUTTON, CONTROL, MENU, MENU_BUTTON } from './harness/contract.js';
import { pageTest } from './harness/session.js';
import { COLOUR, DEFAULT_INFO1, FIXED_COLOURS, ID, TEXT } from './harness/window.js';

const DONGLE = [['addDongle', 'a']];

async function connected(s) {
    await s.waitForText(ID.STATUS, TEXT.connected);
    await s.waitForText(ID.INFO1, DEFAULT_INFO1);
}

// What a reader calls each text standing alone: its caption with its party (ui/control_descriptions).
const NAMES = {
    [ID.STATUS]: 'Connection status',
    [ID.INFO1]: 'dongle identification, first line',
    [ID.INFO2]: 'dongle identification, second line',
    [ID.DONGLE_STATE]: 'dongle',
    [ID.DONGLE_PAR1]: 'dongle PAR_1',
    [ID.DONGLE_PAR2]: 'dongle PAR_2',
    [ID.KEYBOARD_STATE]: 'keyboard',
    [ID.KEYBOARD_PAR1]: 'keyboard PAR_1',
    [ID.KEYBOARD_PAR2]: 'keyboard PAR_2',
};

// What a screen reader goes through in the window, in the accessibility tree's order: each text
// it reads and each control with its role and name.
async function readingOf(s, selector) {
    await s.client.send('Accessibility.enable');
    await s.client.send('DOM.enable');
    const { root } = await s.client.send('DOM.getDocument', { depth: 0 });
    const { nodeId } = await s.client.send('DOM.querySelector', { nodeId: root.nodeId, selector });
    const { node } = await s.client.send('DOM.describeNode', { nodeId });
    const { nodes } = await s.client.send('Accessibility.getFullAXTree');
    const byId = new Map(nodes.map((n) => [n.nodeId, n]));
    const start = nodes.find((n) => n.backendDOMNodeId === node.backendNodeId);
    const read = [];
    const walk = (n) => {
        if (!n) {
            return;
        }
        const role = n.role?.value;
        const name = n.name?.value ?? '';
        if (!n.ignored) {
            if (role === 'StaticText') {
                read.push(name);
                return;
            }
            if (['button', 'separator', 'status', 'img'].includes(role)) {
                read.push(`[${role}${name ? ` ${name}` : ''}]`);
            }
            if (role === 'button' || role === 'separator' || role === 'img') {
                return; // a button's and a separator's inside is their name, or nothing
            }
        }
        (n.childIds ?? []).forEach((id) => walk(byId.get(id)));
    };
    walk(start);
    return read;
}

pageTest(
    'the accessibility tree: texts named with their party, read in the screen order, states announced with it, the box an alert dialog',
    { setup: DONGLE },
    async (s) => {
        await connected(s);
        await s.hid('setStatus', 'a', { dongleState: 1, keyboardState: 1 });
        await s.waitForText(ID.DONGLE_STATE, TEXT.pairing);
        await s.waitForText(ID.KEYBOARD_STATE, TEXT.pairing);
        const w = await s.window();
        const nodes = await accessibleNodes(s, CONTROL);
        const byId = Object.fromEntries(nodes.map((n) => [n.attrs['data-control-id'], n]));
        for (const [id, name] of Object.entries(NAMES)) {
            const n = byId[id];
            assert.ok(n && !n.ignored, `control ${id} is in the tree`);
            assert.ok(
                !['generic', 'none', ''].includes(n.role),
                `control ${id} has a role that can be named: ${n.role}`,
            );
            assert.equal(n.name, name, `control ${id} stands alone by its name`);
            assert.equal(n.text, w[id].text, `control ${id} reads its text`);
            // Announced once, by the live region that names its party, not by the text itself.
            assert.equal(n.live, 'off', `control ${id} is no live region of its own`);
        }
        const announced = (await accessibleNodes(s, '[aria-live="polite"]')).map((n) => n.text);
        for (const line of ['dongle: Pairing...', 'keyboard: Pairing...', 'Connection status: Connected']) {
            assert.ok(announced.includes(line), `"${line}" is announced: ${JSON.stringify(announced)}`);
        }
        for (const [id, name] of [
            [ID.ENTER_PAIRING, 'Enter pairing mode'],
            [ID.CHANGE_ADDRESS, 'Change pairing address'],
        ]) {
            assert.deepEqual([byId[id].role, byId[id].name, byId[id].focusable], ['button', name, true]);
        }
        assert.ok(byId[ID.GET_INFO] === undefined || byId[ID.GET_INFO].ignored, 'the hidden button is not read');
        const [connect] = await accessibleNodes(s, CONNECT_BUTTON);
        assert.equal(connect.role, 'button');

        // Top to bottom, each row from the left; the separator is a separator, not 94 dashes.
        const address = (id) => w[id].text;
        const client = (await readingOf(s, 'main.window')).filter((r) => !r.startsWith('[button Window menu'));
        assert.deepEqual(client.slice(0, 30), [
            TEXT.caption,
            'Connection status：',
            '[status Connection status]',
            TEXT.connected,
            '[status dongle identification, first line]',
            DEFAULT_INFO1,
            '[status dongle identification, second line]',
            w[ID.INFO2].text,
            'dongle ：',
            '[status dongle]',
            TEXT.pairing,
            '[button Enter pairing mode]',
            'PAR_1：',
            '[status dongle PAR_1]',
            address(ID.DONGLE_PAR1),
            'PAR_2：',
            '[status dongle PAR_2]',
            address(ID.DONGLE_PAR2),
            '[separator]',
            'keyboard ：',
            '[status keyboard]',
            TEXT.pairing,
            '[button Change pairing address]',
            'PAR_1：',
            '[status keyboard PAR_1]',
            address(ID.KEYBOARD_PAR1),
            'PAR_2：',
            '[status keyboard PAR_2]',
            address(ID.KEYBOARD_PAR2),
            'Connection status: Connected',
        ]);

        await s.hid('unplug', 'a');
        await s.waitForText(ID.STATUS, TEXT.disconnected);
        await s.clickControl(ID.ENTER_PAIRING);
        await s.waitForBox();
        const [box] = await accessibleNodes(s, BOX.open);
        assert.deepEqual(
            [box.role, box.name, box.description, box.modal],
            ['alertdialog', TEXT.tip, TEXT.notConnected, true],
        );
    },
);

// A dongle's text with line breaks shows its first line alone (its control is one line high, as
// on the desktop): a reader reads that line, not the ones clipped below it.
pageTest(
    "a dongle's text with line breaks: a reader reads the line that is shown",
    { setup: [['addDongle', 'a', { model: { info1: 'Lunafer\r\nPairing  Successful !\nthird', info2: '\rSN 4C' } }]] },
    async (s) => {
        await s.waitForText(ID.INFO1, 'Lunafer\nPairing  Successful !\nthird');
        await s.waitForText(ID.INFO2, '\nSN 4C');
        const nodes = await accessibleNodes(s, CONTROL);
        const read = Object.fromEntries(nodes.map((n) => [n.attrs['data-control-id'], n.text]));
        assert.deepEqual([read[ID.INFO1], read[ID.INFO2]], ['Lunafer', '']);
        const client = await readingOf(s, 'main.window');
        assert.ok(
            !client.some((r) => /Successful|third|SN 4C/.test(r)),
            `nothing clipped is read: ${JSON.stringify(client)}`,
        );
    },
);

// Presses `key` until the focus is on `selector`; at most a full round of the page.
async function tabTo(s, selector, key = 'Tab') {
    for (let i = 0; i < 20; i += 1) {
        if (await s.peek((sel) => document.activeElement?.matches(sel) ?? false, selector)) {
            return;
        }
        await s.page.keyboard.press(key);
    }
    throw new Error(`Tab never reached ${selector}`);
}

const focusShows = (s) =>
    s.peek(() => {
        const el = document.activeElement;
        const style = getComputedStyle(el);
        return (
            el.matches(':focus-visible') &&
            ((parseFloat(style.outlineWidth) > 0 && style.outlineStyle !== 'none') || style.boxShadow !== 'none')
        );
    });

pageTest(
    'the keyboard alone: Tab order, Enter and Space press buttons, boxes close with Enter and Esc and give focus back',
    { setup: DONGLE },
    async (s) => {
        await connected(s);
        // The Tab order: each control that takes focus once per round, the two command buttons in the template's order.
        const order = [];
        for (let i = 0; i < 12; i += 1) {
            await s.page.keyboard.press('Tab');
            order.push(
                await s.peek(() => {
                    const el = document.activeElement;
                    return el.dataset.controlId ?? el.dataset.action ?? el.tagName.toLowerCase();
                }),
            );
        }
        const round = order.slice(0, order.indexOf(order[0], 1) > 0 ? order.indexOf(order[0], 1) : order.length);
        assert.ok(
            round.includes(String(ID.ENTER_PAIRING)) && round.includes(String(ID.CHANGE_ADDRESS)),
            `Tab reaches the buttons: ${round}`,
        );
        assert.ok(
            round.indexOf(String(ID.ENTER_PAIRING)) < round.indexOf(String(ID.CHANGE_ADDRESS)),
            `template order: ${round}`,
        );
        assert.ok(!round.includes(String(ID.GET_INFO)), 'the hidden button takes no focus');
        assert.ok(
            round.includes('connect') && round.includes('menu'),
            `Tab reaches the connect button and the menu: ${round}`,
        );

        const enter = `${CONTROL}[data-control-id="${ID.ENTER_PAIRING}"]`;
        const change = `${CONTROL}[data-control-id="${ID.CHANGE_ADDRESS}"]`;
        await tabTo(s, enter);
        assert.ok(await focusShows(s), 'the focused button shows it');
        await s.page.keyboard.press('Enter');
        await s.waitFor(() => window.__fakeHid.sent('a', 0x14).length === 1, [], {
            what: 'Enter to press "Enter pairing mode"',
        });
        await tabTo(s, change);
        await s.page.keyboard.press('Space');
        await s.waitFor(() => window.__fakeHid.sent('a', 0x50).length === 1, [], {
            what: 'Space to press "Change pairing address"',
        });

        await s.hid('unplug', 'a');
        await s.waitForText(ID.STATUS, TEXT.disconnected);
        for (const [opener, closer] of [
            ['Enter', 'Enter'],
            ['Space', 'Escape'],
        ]) {
            await tabTo(s, enter);
            await s.page.keyboard.press(opener);
            const box = await s.waitForBox();
            assert.deepEqual([box.text, box.focused], [TEXT.notConnected, true]);
            await s.page.keyboard.press(closer);
            await s.waitForNoBox();
            assert.ok(
                await s.peek((sel) => document.activeElement.matches(sel), enter),
                `${closer} gives the focus back`,
            );
        }
    },
);

pageTest(
    'the focus moved between a box closing and its close event stays where the user moved it',
    { setup: [['addDongle', 'a', { present: false }]] },
    async (s) => {
        await s.waitForText(ID.STATUS, TEXT.disconnected);
        await tabTo(s, `${CONTROL}[data-control-id="${ID.ENTER_PAIRING}"]`);
        await s.page.keyboard.press('Enter');
        assert.equal((await s.waitForBox()).text, TEXT.notConnected);
        // The box closes at once and says so in a task of its own: the user opens the window menu
        // before that, as a quick Tab and Enter do.
        const after = await s.peek(
            async (open, menuButton, menu) => {
                const box = document.querySelector(open);
                const closed = new Promise((resolve) => box.addEventListener('close', resolve, { once: true }));
                box.querySelector('button').click();
                document.querySelector(menuButton).click();
                await closed;
                const list = document.querySelector(menu);
                return { menuOpen: list.getClientRects().length > 0, focusInMenu: list.contains(document.activeElement) };
            },
            BOX.open,
            MENU_BUTTON,
            MENU,
        );
        assert.deepEqual(after, { menuOpen: true, focusInMenu: true });
        await s.page.keyboard.press('Escape');
        await s.waitFor((b) => document.activeElement.matches(b), [MENU_BUTTON], { what: 'Escape to close the menu' });
    },
);

pageTest(
    'the keyboard alone: the menu opens, moves and closes, and the About box opens from it and closes',
    { setup: DONGLE },
    async (s) => {
        await connected(s);
        await tabTo(s, MENU_BUTTON);
        await s.page.keyboard.press('Enter');
        await s.waitFor(
            (m) => {
                const menu = document.querySelector(m);
                return menu && menu.getClientRects().length > 0 && menu.contains(document.activeElement);
            },
            [MENU],
            { what: 'the menu to open with the focus in it' },
        );
        const items = await s.peek(
            (m) => [...document.querySelectorAll(`${m} [role="menuitem"]`)].map((i) => i.textContent.trim()),
            MENU,
        );
        assert.ok(
            items.some((t) => t.startsWith('关于 Lunafer')),
            `the About entry is there: ${items}`,
        );
        await s.page.keyboard.press('Escape');
        await s.waitFor(
            (m, b) => !document.querySelector(m)?.getClientRects().length && document.activeElement.matches(b),
            [MENU, MENU_BUTTON],
            { what: 'Escape to close the menu and give the focus back' },
        );
        // Shift+F10 opens it too, from anywhere in the window.
        await tabTo(s, `${CONTROL}[data-control-id="${ID.ENTER_PAIRING}"]`);
        await s.page.keyboard.down('Shift');
        await s.page.keyboard.press('F10');
        await s.page.keyboard.up('Shift');
        await s.waitFor((m) => document.querySelector(m)?.contains(document.activeElement), [MENU], {
            what: 'Shift+F10 to open the menu',
        });
        await s.page.keyboard.press('Escape');
        await tabTo(s, MENU_BUTTON);

        await s.page.keyboard.press('Enter');
        await s.waitFor((m) => document.querySelector(m)?.contains(document.activeElement), [MENU]);
        for (let i = 0; i < items.length; i += 1) {
            if (await s.peek(() => document.activeElement.textContent.trim().startsWith('关于 Lunafer'))) {
                break;
            }
            await s.page.keyboard.press('ArrowDown');
        }
        await s.page.keyboard.press('Enter');
        const about = await s.waitFor(
            () => {
                const d = [...document.querySelectorAll('dialog[open]')].find(
                    (x) => x.getAttribute('role') !== 'alertdialog',
                );
                return d && d.contains(document.activeElement) && d.textContent;
            },
            [],
            { what: 'the About box with the focus in it' },
        );
        assert.ok(about.includes('Lunafer，1.0 版') && about.includes('Pairs a dongle and keyboard'), about);
        const [box] = await accessibleNodes(s, 'dialog[open]');
        assert.deepEqual([box.role, box.name, box.modal], ['dialog', '关于 Lunafer', true]);
        await s.page.keyboard.press('Escape');
        await s.waitFor(
            (b) => !document.querySelector('dialog[open]') && document.activeElement.matches(b),
            [MENU_BUTTON],
            { what: 'the About box to close and give the focus back' },
        );
    },
);

// Each text's colour and the colour of what it is painted on (the nearest painted ancestor).
const paints = (s) =>
    s.peek((selector) => {
        const out = {};
        for (const el of document.querySelectorAll(`${selector}, body *`)) {
            if (
                !el.getClientRects().length ||
                ![...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim())
            ) {
                continue;
            }
            let bg = 'rgba(0, 0, 0, 0)';
            for (let x = el; x && /rgba\(.*, 0\)$|transparent/.test(bg); x = x.parentElement) {
                bg = getComputedStyle(x).backgroundColor;
            }
            out[el.dataset.controlId ?? `${el.tagName.toLowerCase()} "${el.textContent.trim().slice(0, 30)}"`] = {
                colour: getComputedStyle(el).color,
                background: bg,
            };
        }
        return out;
    }, CONTROL);

pageTest(
    'a dark colour scheme: the window stays light and its texts keep their colours',
    { setup: DONGLE, colorScheme: 'dark' },
    async (s) => {
        await connected(s);
        assert.equal(await s.peek(() => matchMedia('(prefers-color-scheme: dark)').matches), true);
        await s.hid('setStatus', 'a', { dongleState: 1, keyboardState: 10 });
        await s.waitForText(ID.KEYBOARD_STATE, TEXT.failure);
        const p = await paints(s);
        const expected = {
            ...FIXED_COLOURS,
            [ID.STATUS]: COLOUR.darkGreen,
            [ID.DONGLE_STATE]: COLOUR.olive,
            [ID.KEYBOARD_STATE]: COLOUR.red,
        };
        for (const [id, colour] of Object.entries(expected)) {
            assert.equal(p[id].colour, colour, `control ${id}`);
            assert.ok(luminance(p[id].background) > 0.6, `control ${id} stands on a light window: ${p[id].background}`);
        }
        // Every other text of the window, captions and buttons included, is dark on light.
        for (const [what, { colour, background }] of Object.entries(p)) {
            if (!expected[what]) {
                assert.ok(contrast(colour, background) >= 4.5, `${what}: ${colour} on ${background}`);
            }
        }
        // So are the boxes.
        await s.hid('unplug', 'a');
        await s.waitForText(ID.STATUS, TEXT.disconnected);
        await s.clickControl(ID.ENTER_PAIRING);
        await s.waitForBox();
        const inBox = await s.peek(
            (open) =>
                [...document.querySelector(open).querySelectorAll('*')]
                    .filter(
                        (el) =>
                            el.getClientRects().length &&
                            [...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim()),
                    )
                    .map((el) => {
                        let bg = 'rgba(0, 0, 0, 0)';
                        for (let x = el; x && /rgba\(.*, 0\)$|transparent/.test(bg); x = x.parentElement) {
                            bg = getComputedStyle(x).backgroundColor;
                        }
                        return [el.textContent.trim(), getComputedStyle(el).color, bg];
                    }),
            BOX.open,
        );
        assert.ok(inBox.length >= 3, `caption, text and OK: ${JSON.stringify(inBox)}`);
        for (const [text, colour, background] of inBox) {
            assert.ok(
                luminance(background) > 0.6 && contrast(colour, background) >= 4.5,
                `the box's "${text}": ${colour} on ${background}`,
            );
        }
    },
);

// Text that is cut: clipped by its control or by anything around it that clips, or run into
// another control's text. The separator is a row of hyphens cut to its width, as on Windows. A
// line box may stand 3 px over its control's height, as the Qt window's test allows: the font's
// line gap, not its letters.
const cutTexts = (s) =>
    s.peek(() => {
        const texts = [];
        for (const el of document.querySelectorAll('body *')) {
            if (
                !el.getClientRects().length ||
                ![...el.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim())
            ) {
                continue;
            }
            const range = document.createRange();
            range.selectNodeContents(el);
            const text = range.getBoundingClientRect();
            // Text hidden for screen readers alone (in a 1 px box that clips it) is not shown at all,
            // nor is a text that is laid out but not drawn (the letters the dialog font is measured by).
            const hiddenForReaders = el.closest('[aria-live]')?.parentElement?.getBoundingClientRect().width <= 1;
            const drawn = getComputedStyle(el).visibility === 'visible';
            if (text.width > 0 && !/^-+$/.test(el.textContent.trim()) && !hiddenForReaders && drawn) {
                texts.push({ el, text, name: `${el.dataset.controlId ?? el.tagName} "${el.textContent.trim()}"` });
            }
        }
        const bad = [];
        for (const { el, text, name } of texts) {
            for (let x = el; x && x !== document.body; x = x.parentElement) {
                const style = getComputedStyle(x);
                if (style.overflowX !== 'visible' || style.overflowY !== 'visible') {
                    const clip = x.getBoundingClientRect();
                    const over = Math.max(0, clip.top - text.top) + Math.max(0, text.bottom - clip.bottom);
                    if (text.left < clip.left - 0.5 || text.right > clip.right + 0.5 || over > 3) {
                        bad.push(
                            `${name} is cut by ${x === el ? 'its own box' : x.tagName}: text ${JSON.stringify(text)}, clip ${JSON.stringify(clip)}`,
                        );
                    }
                    break;
                }
            }
        }
        for (let i = 0; i < texts.length; i += 1) {
            for (let j = i + 1; j < texts.length; j += 1) {
                const [a, b] = [texts[i], texts[j]];
                if (a.el.contains(b.el) || b.el.contains(a.el)) {
                    continue;
                }
                const overlapX = Math.min(a.text.right, b.text.right) - Math.max(a.text.left, b.text.left);
                const overlapY = Math.min(a.text.bottom, b.text.bottom) - Math.max(a.text.top, b.text.top);
                if (overlapX > 1 && overlapY > 1) {
                    bad.push(`${a.name} runs into ${b.name}`);
                }
            }
        }
        return bad;
    });

// Each control's place in the window (the page around it may flow differently).
const layout = (s) =>
    s.peek(
        (selector) =>
            Object.fromEntries(
                [...document.querySelectorAll(selector)]
                    .filter((el) => el.getClientRects().length > 0)
                    .map((el) => {
                        const r = el.getBoundingClientRect();
                        const w = el.closest('main').getBoundingClientRect();
                        return [
                            `${el.dataset.controlId} ${el.textContent.trim()}`,
                            [r.left - w.left, r.top - w.top, r.width, r.height].map((v) => Math.round(v)),
                        ];
                    }),
            ),
        CONTROL,
    );

// The window's zoom: 1 unless the page scaled it to fit the viewport's width.
const windowScale = (s) => s.peek(() => Number(getComputedStyle(document.querySelector('main.window')).zoom) || 1);

// Tab to each command button: it comes into view, whole.
async function eachButtonComesIntoView(s) {
    for (const id of [ID.ENTER_PAIRING, ID.CHANGE_ADDRESS]) {
        await tabTo(s, `${CONTROL}[data-control-id="${id}"]`);
        const r = await s.peek(() => {
            const b = document.activeElement.getBoundingClientRect();
            return {
                left: b.left,
                top: b.top,
                right: b.right,
                bottom: b.bottom,
                width: innerWidth,
                height: innerHeight,
            };
        });
        assert.ok(
            r.left >= 0 && r.top >= 0 && r.right <= r.width + 0.5 && r.bottom <= r.height + 0.5,
            `button ${id} is in view: ${JSON.stringify(r)}`,
        );
    }
}

pageTest(
    '200 % zoom of a 1280 × 800 window: the window is scaled to the width, no text is cut, each button comes into view',
    { setup: DONGLE, viewport: { width: 1280, height: 800 } },
    async (s) => {
        await connected(s);
        await s.hid('setStatus', 'a', { dongleState: 3, qualifier: 1, keyboardState: 3 });
        await s.waitForText(ID.DONGLE_STATE, TEXT.success);
        const at100 = await layout(s);
        assert.equal(await windowScale(s), 1, 'a wide window is not scaled');
        assert.deepEqual(await cutTexts(s), [], 'at 100 %');
        await s.setZoom(2);
        await s.waitFor(() => window.devicePixelRatio === 2);
        await s.waitFor(() => document.documentElement.scrollWidth <= document.documentElement.clientWidth, [], {
            what: 'the window to fit the width',
        });
        // The window keeps its layout, scaled as one piece, and stays legible.
        const scale = await windowScale(s);
        assert.ok(scale >= 0.75 && scale <= 1, `scale ${scale}`);
        const at200 = await layout(s);
        for (const [control, place] of Object.entries(at100)) {
            at200[control].forEach((v, i) =>
                assert.ok(
                    Math.abs(v - place[i] * scale) <= 1.5,
                    `${control}: ${at200[control]} against ${place} × ${scale}`,
                ),
            );
        }
        assert.deepEqual(await cutTexts(s), [], 'at 200 %');
        await eachButtonComesIntoView(s);
        const shot = await s.page.screenshot({ encoding: 'binary' });
        assert.equal(shot.readUInt32BE(16), 1280, 'the screenshot has twice the pixels');
    },
);

pageTest(
    'a window 360 pixels wide: the window is scaled down no further than legible, and each button comes into view',
    { setup: DONGLE, viewport: { width: 360, height: 740 } },
    async (s) => {
        await connected(s);
        await s.waitFor(() => Number(getComputedStyle(document.querySelector('main.window')).zoom) < 1, [], {
            what: 'the window to be scaled',
        });
        const scale = await windowScale(s);
        assert.equal(scale, 0.75, 'three quarters: no smaller');
        const fontSize = await s.peek(
            (selector) => parseFloat(getComputedStyle(document.querySelector(selector)).fontSize),
            `${CONTROL}[data-control-id="${ID.INFO1}"]`,
        );
        assert.ok(fontSize * scale >= 9, `the text is ${fontSize * scale} px high`);
        assert.deepEqual(await cutTexts(s), []);
        await eachButtonComesIntoView(s);
    },
);

// The window's coloured texts in a pairing: the default colour of each.
const COLOURED = {
    ...FIXED_COLOURS,
    [ID.STATUS]: COLOUR.darkGreen,
    [ID.DONGLE_STATE]: COLOUR.olive,
    [ID.KEYBOARD_STATE]: COLOUR.green,
};

const FORCED_COLOURS = [
    { name: 'a light theme', media: [{ name: 'forced-colors', value: 'active' }] },
    {
        name: 'a dark theme',
        media: [
            { name: 'forced-colors', value: 'active' },
            { name: 'prefers-color-scheme', value: 'dark' },
        ],
    },
];

for (const c of [
    { name: 'a contrast preference', media: [{ name: 'prefers-contrast', value: 'more' }] },
    ...FORCED_COLOURS.map((f) => ({ ...f, name: `forced colours, ${f.name}` })),
]) {
    pageTest(
        `more contrast (${c.name}): each coloured text keeps its hue at 4.5:1 or more, and every text is read`,
        { setup: DONGLE },
        async (s) => {
            await connected(s);
            await s.client.send('Emulation.setEmulatedMedia', { features: c.media });
            await s.hid('setStatus', 'a', { dongleState: 1, keyboardState: 3, qualifier: 1 });
            await s.waitForText(ID.KEYBOARD_STATE, TEXT.success);
            await s.waitForText(ID.DONGLE_STATE, TEXT.pairing);
            const p = await paints(s);
            for (const [id, colour] of Object.entries(COLOURED)) {
                const ratio = contrast(p[id].colour, p[id].background);
                assert.ok(ratio >= 4.5, `control ${id}: ${p[id].colour} on ${p[id].background}, ${ratio.toFixed(2)}:1`);
                assert.ok(
                    Math.abs(hue(p[id].colour) - hue(colour)) <= 1,
                    `control ${id} keeps its hue: ${p[id].colour} for ${colour}`,
                );
            }
            for (const [what, { colour, background }] of Object.entries(p)) {
                if (!COLOURED[what]) {
                    assert.ok(contrast(colour, background) >= 4.5, `${what}: ${colour} on ${background}`);
                }
            }
        },
    );
}

for (const c of FORCED_COLOURS) {
    pageTest(
        `forced colours (${c.name}): the boxes' icons are drawn, in their own colours`,
        { setup: DONGLE },
        async (s) => {
            await connected(s);
            await s.client.send('Emulation.setEmulatedMedia', { features: c.media });
            await s.hid('unplug', 'a');
            await s.waitForText(ID.STATUS, TEXT.disconnected);
            await s.clickControl(ID.ENTER_PAIRING);
            await s.waitForBox();
            const icon = await s.peek((open) => {
                const box = document.querySelector(open);
                const r = box.querySelector('[role="img"]').getBoundingClientRect();
                return {
                    x: r.x,
                    y: r.y,
                    width: r.width,
                    height: r.height,
                    background: getComputedStyle(box).backgroundColor,
                };
            }, BOX.open);
            const drawn = inkOn(await paintedIn(s.page, icon), icon.background.match(/\d+/g).slice(0, 3).map(Number));
            assert.ok(
                drawn > icon.width * icon.height * 0.3,
                `the warning icon is drawn on ${icon.background}: ${drawn} pixels`,
            );
        },
    );
}
