// The tests' dongle model against the virtual dongle (hid/sim), through the recordings the virtual
// dongle made: two firmware models written apart must agree on what the dongle says, or one of
// them is wrong. No browser here.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import './harness/dongle-model.js';
import { hex, infoText, parseRecording } from './harness/hidrec.js';
import { REPO } from './harness/paths.js';

const { DongleModel, CMD, capabilitiesOf } = globalThis.LunaferDongleModel;
const RECORDINGS = path.join(REPO, 'tests', 'recordings');

function recording(name) {
    return parseRecording(fs.readFileSync(path.join(RECORDINGS, `${name}.hidrec`), 'utf8'));
}

// Plays the recording's writes into a model that has the recording's two texts, and gives, for
// each write, the model's replies and the recording's reads that followed it (completed ones).
function conversation(events, options = {}) {
    const infos = events.filter((e) => e.tag === 'E' && e.outcome === 'completed' && e.bytes[1] === CMD.INFO);
    const model = new DongleModel({
        info1: infoText(infos[0].bytes),
        info2: infoText(infos[1].bytes),
        ...options,
    });
    const turns = [];
    for (const e of events) {
        if (e.tag === 'W') {
            const replies = model.receive(e.bytes[0], e.bytes.subarray(1));
            turns.push({
                request: e.bytes,
                model: replies.map((r) => Uint8Array.of(r.reportId, ...r.data)),
                recorded: [],
            });
        } else if (e.tag === 'E' && e.outcome === 'completed' && turns.length > 0) {
            turns.at(-1).recorded.push(e.bytes);
        }
    }
    return { model, turns };
}

const collapse = (codes) => codes.filter((c, i) => i === 0 || c !== codes[i - 1]);

test('the identification replies are laid out as the virtual dongle lays them out', () => {
    for (const name of ['info', 'old-firmware', 'status', 'window-pairing']) {
        const { turns } = conversation(recording(name));
        const ask = turns.find((t) => t.request[1] === CMD.INFO);
        assert.equal(ask.model.length, 2, name);
        assert.deepEqual(ask.model.map(hex), ask.recorded.slice(0, 2).map(hex), name);
    }
});

test('both firmware models read the same capabilities from the first identification text', () => {
    const cases = [
        // recording, what lunaferctl showed for it (tests/recordings/README.md, tests/cli)
        { name: 'info', statusPolling: true, addressChange: true },
        { name: 'old-firmware', statusPolling: false, addressChange: false },
    ];
    for (const c of cases) {
        const first = recording(c.name).find((e) => e.tag === 'E' && e.bytes[1] === CMD.INFO);
        assert.deepEqual(
            capabilitiesOf(first.bytes),
            { statusPolling: c.statusPolling, addressChange: c.addressChange },
            c.name,
        );
    }
    // An old firmware does not answer the status query at all.
    const old = new DongleModel({ info1: infoText(recording('old-firmware').find((e) => e.tag === 'E').bytes) });
    assert.deepEqual(old.receive(1, Uint8Array.of(CMD.STATUS)), []);
});

test('a status reply carries the fields where the virtual dongle puts them', () => {
    const { turns } = conversation(recording('status'));
    const poll = turns.find((t) => t.request[1] === CMD.STATUS);
    const recorded = poll.recorded[0];
    // Give the model the state the recording shows, read by the layout, and compare every byte.
    const at = (first) => Array.from(recorded.subarray(first, first + 5)).reverse();
    const model = new DongleModel();
    model.setStatus({
        qualifier: recorded[41],
        keyboardState: recorded[42],
        dongleState: recorded[53],
        keyboardPar2: at(43),
        keyboardPar1: at(48),
        donglePar2: at(54),
        donglePar1: at(59),
    });
    model.info1 = infoText(recording('status').find((e) => e.tag === 'E').bytes);
    const [reply] = model.receive(1, Uint8Array.of(CMD.STATUS));
    assert.equal(hex(Uint8Array.of(reply.reportId, ...reply.data)), hex(recorded));
});

test('pairing goes through the same states in both models', () => {
    const cases = [
        { name: 'window-pairing', pairing: 'success', states: [1, 2, 3] },
        { name: 'pair-failure', pairing: 'failure', states: [1, 2, 10] },
    ];
    for (const c of cases) {
        const { turns } = conversation(recording(c.name), { pairing: c.pairing });
        const asked = turns.findIndex((t) => t.request[1] === CMD.ENTER_PAIRING);
        assert.ok(asked >= 0, c.name);
        const polls = turns.slice(asked).filter((t) => t.request[1] === CMD.STATUS && t.recorded.length > 0);
        const recordedStates = collapse(polls.map((t) => [t.recorded[0][53], t.recorded[0][42]].join('/')));
        const modelStates = collapse(polls.map((t) => [t.model[0][53], t.model[0][42]].join('/')));
        const both = c.states.map((s) => `${s}/${s}`);
        assert.deepEqual(recordedStates, both, `${c.name}: the virtual dongle`);
        assert.deepEqual(modelStates, both, `${c.name}: the model`);
        // Commands that take no reply get none from either.
        for (const t of turns.filter((x) => x.request[1] === CMD.ENTER_PAIRING)) {
            assert.deepEqual(t.model, [], c.name);
        }
    }
});
