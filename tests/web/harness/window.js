// The window's texts and colours as the tests expect them, and waits built on them.
import assert from 'node:assert/strict';

import { CONTROL, ID } from './contract.js';
import './dongle-model.js';

export const COLOUR = Object.freeze({
    black: 'rgb(0, 0, 0)',
    olive: 'rgb(128, 128, 0)',
    darkGreen: 'rgb(0, 128, 0)',
    green: 'rgb(0, 200, 0)',
    red: 'rgb(200, 0, 0)',
    blue: 'rgb(0, 0, 200)',
});

export const TEXT = Object.freeze({
    caption: 'Orbek-dongle-Pairing tool-V1.0.0.4',
    connected: 'Connected',
    disconnected: 'Disconnected',
    default: 'Default',
    pairing: 'Pairing...',
    success: 'Pairing  Successful !',
    failure: 'Pairing  Faild !',
    notConnected: 'hid Device not connected',
    olderVersions: 'Older versions are not supported',
    infoWriteFailed: 'hid 错误0xe001',
    listFailed: '获取设备信息错误!',
    tip: 'TIP',
    tipZh: '提示',
});

export const { DEFAULT_INFO1, DEFAULT_INFO2, OLD_INFO1, CMD, formatAddress } = globalThis.LunaferDongleModel;

// The colours that never change: the dongle's PAR_1 and the keyboard's PAR_2 green, the other two blue.
export const FIXED_COLOURS = Object.freeze({
    [ID.DONGLE_PAR1]: COLOUR.green,
    [ID.KEYBOARD_PAR2]: COLOUR.green,
    [ID.DONGLE_PAR2]: COLOUR.blue,
    [ID.KEYBOARD_PAR1]: COLOUR.blue,
});

// The window as a dongle-less start leaves it.
export async function assertAtRest(s, status = TEXT.disconnected) {
    const w = await s.window();
    assert.equal(w[ID.STATUS].text, status);
    assert.equal(w[ID.STATUS].colour, status === TEXT.connected ? COLOUR.darkGreen : COLOUR.red);
    for (const id of [
        ID.INFO1,
        ID.INFO2,
        ID.DONGLE_PAR1,
        ID.DONGLE_STATE,
        ID.DONGLE_PAR2,
        ID.KEYBOARD_PAR1,
        ID.KEYBOARD_STATE,
        ID.KEYBOARD_PAR2,
    ]) {
        assert.equal(w[id].text, TEXT.default, `control ${id}`);
    }
    for (const [id, colour] of Object.entries(FIXED_COLOURS)) {
        assert.equal(w[id].colour, colour, `control ${id}`);
    }
    assert.equal(w[ID.DONGLE_STATE].colour, COLOUR.black);
    assert.equal(w[ID.KEYBOARD_STATE].colour, COLOUR.black);
}

// Starts noting, in the page, every text each control takes and the colour it takes it in.
export function recordChanges(s) {
    return s.peek((selector) => {
        const seen = [];
        Object.defineProperty(window, '__changes', { value: seen, configurable: true });
        const note = (el) =>
            seen.push({ id: Number(el.dataset.controlId), text: el.textContent, colour: getComputedStyle(el).color });
        new MutationObserver((records) => {
            const touched = new Set();
            for (const r of records) {
                const el = (r.target.nodeType === Node.ELEMENT_NODE ? r.target : r.target.parentElement)?.closest(
                    selector,
                );
                if (el) {
                    touched.add(el);
                }
            }
            touched.forEach(note);
        }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
        return true;
    }, CONTROL);
}

// What control `id` showed since recordChanges, repeats dropped: [[text, colour], ...].
export async function changesOf(s, id) {
    const all = await s.peek(() => window.__changes);
    const mine = all.filter((c) => c.id === id).map((c) => [c.text, c.colour]);
    return mine.filter((c, i) => i === 0 || c[0] !== mine[i - 1][0] || c[1] !== mine[i - 1][1]);
}

// Waits until the page has asked for its granted devices and had its answer, and for the page's
// own follow-up to run; used before asserting that something did not happen.
export async function settled(s, ms = 300) {
    await s.waitFor(() => window.__fakeHid.log('getDevices').length > 0, [], {
        what: 'the page to ask for its devices',
    });
    await new Promise((r) => setTimeout(r, ms));
}

export { ID };
