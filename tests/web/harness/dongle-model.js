// A model of the dongle's firmware, written apart from hid/sim so that each checks the other: it
// answers the four commands of the dongle's protocol, runs its pairing state machine and can be
// told to misbehave. It runs in the page (injected before the page's own scripts) and in Node.
// Reports are handled as Chrome's WebHID hands them over: a report id and the bytes after it.
(function (root) {
    'use strict';

    const REPORT_ID = 0x01;
    const DATA_BYTES = 63;
    const CMD = Object.freeze({ INFO: 0x0d, STATUS: 0x51, ENTER_PAIRING: 0x14, CHANGE_ADDRESS: 0x50 });
    // The exact requests the firmware acts on (bytes after the command code, then zeros).
    const ENTER_PAIRING_ARGS = [0x03, 0x00, 0x00];
    const CHANGE_ADDRESS_ARGS = [0x03, 0x02, 0x63];

    const STATE = Object.freeze({ DEFAULT: 0, PAIRING: 1, PAIRING_ALSO: 2, SUCCESS: 3, FAILURE: 10 });

    const DEFAULT_INFO1 = 'Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8';
    const OLD_INFO1 = 'Lunafer Dongle,USB,2.4G,HID,20190301,FW1.1.0.7';
    const DEFAULT_INFO2 = 'SN 4C-55-4E-41-46';

    function bytesOf(text) {
        if (text instanceof Uint8Array) {
            return text;
        }
        if (Array.isArray(text)) {
            return Uint8Array.from(text);
        }
        return new TextEncoder().encode(String(text));
    }

    // An identification reply as the 63 bytes after the report id: the command at 0, the text from
    // report position 6 (here 5). The text's room ends at 55; a longer one runs on to 63, as a
    // firmware's bytes past the text may.
    function infoReply(text) {
        const data = new Uint8Array(DATA_BYTES);
        data[0] = CMD.INFO;
        data.set(bytesOf(text).subarray(0, 58), 5);
        return data;
    }

    // What a firmware with this first identification reply supports. The fifth comma within
    // positions 6..55 of the report, counted across zero bytes, is place 0; the digits at places
    // 5, 7 and 8 hold the firmware's version.
    function capabilitiesOf(report) {
        let commas = 0;
        for (let p = 6; p <= 55; p += 1) {
            if (report[p] === 0x2c && ++commas === 5) {
                return {
                    statusPolling: report[p + 5] >= 0x32,
                    addressChange: report[p + 7] > 0x30 || report[p + 8] > 0x37,
                };
            }
        }
        return { statusPolling: false, addressChange: false };
    }

    function withReportId(data) {
        const report = new Uint8Array(64);
        report[0] = REPORT_ID;
        report.set(data.subarray(0, DATA_BYTES), 1);
        return report;
    }

    function address(...bytes) {
        return Uint8Array.from(bytes);
    }

    // A status reply (63 bytes after the report id). Addresses are given in printing order and
    // stored lowest position first, the way the firmware sends them.
    function statusReply(s) {
        const report = new Uint8Array(64);
        report[1] = CMD.STATUS;
        report[41] = s.qualifier;
        report[42] = s.keyboardState;
        const put = (first, addr) => {
            for (let i = 0; i < 5; i += 1) {
                report[first + 4 - i] = addr[i];
            }
        };
        put(43, s.keyboardPar2);
        put(48, s.keyboardPar1);
        report[53] = s.dongleState;
        put(54, s.donglePar2);
        put(59, s.donglePar1);
        return report.subarray(1);
    }

    const DECOY = Object.freeze({
        qualifier: 1,
        dongleState: STATE.FAILURE,
        keyboardState: STATE.FAILURE,
        donglePar1: address(0xee, 0xee, 0xee, 0xee, 0xee),
        donglePar2: address(0xee, 0xee, 0xee, 0xee, 0xee),
        keyboardPar1: address(0xee, 0xee, 0xee, 0xee, 0xee),
        keyboardPar2: address(0xee, 0xee, 0xee, 0xee, 0xee),
    });

    function formatAddress(addr) {
        return Array.from(addr, (b) => b.toString(16).toUpperCase().padStart(2, '0')).join('-');
    }

    function isExactly(data, command, args) {
        if (data[0] !== command) {
            return false;
        }
        for (let i = 1; i < data.length; i += 1) {
            const wanted = i <= args.length ? args[i - 1] : 0;
            if (data[i] !== wanted) {
                return false;
            }
        }
        return true;
    }

    class DongleModel {
        // options: info1, info2 (text or bytes; past 50 bytes it fills positions 56..63),
        // pairing: 'success' | 'failure' | 'never', pollsPerState (status polls each pairing
        // state lasts), addresses {donglePar1, donglePar2, keyboardPar1, keyboardPar2}.
        constructor(options = {}) {
            this.info1 = options.info1 ?? DEFAULT_INFO1;
            this.info2 = options.info2 ?? DEFAULT_INFO2;
            this.pairing = options.pairing ?? 'success';
            this.pollsPerState = options.pollsPerState ?? 1;
            const a = options.addresses ?? {};
            this.status = {
                qualifier: 0,
                dongleState: STATE.DEFAULT,
                keyboardState: STATE.DEFAULT,
                donglePar1: a.donglePar1 ?? address(0x0c, 0xb4, 0x81, 0x5e, 0x3c),
                donglePar2: a.donglePar2 ?? address(0xa3, 0x04, 0x8e, 0xc6, 0x5e),
                keyboardPar1: a.keyboardPar1 ?? address(0x00, 0x00, 0x00, 0x00, 0x00),
                keyboardPar2: a.keyboardPar2 ?? address(0x00, 0x00, 0x00, 0x00, 0x00),
            };
            this.phase = null; // { polls } while pairing
            this.addressChanges = 0;
            // Faults, each off by default.
            this.faults = {
                silent: false, // answers nothing at all
                statusSilent: false, // answers no status query
                idZeroStatus: 0, // the next N status replies come with report id 0
                shortStatus: 0, // the next N status replies are cut to 10 bytes
                strayBeforeInfo: false, // a status reply nobody asked for before each first info reply
            };
            this.received = []; // every report taken: {reportId, bytes (64, id first), length}
        }

        get capabilities() {
            return capabilitiesOf(withReportId(infoReply(this.info1)));
        }

        // Sets the status the next replies carry; codes and qualifier as numbers, addresses as
        // five bytes in printing order.
        setStatus(fields) {
            for (const [key, value] of Object.entries(fields)) {
                this.status[key] = key.includes('Par') ? Uint8Array.from(value) : value;
            }
            this.phase = null;
        }

        // Takes one output report; gives the input reports the firmware sends back, each as
        // {reportId, data}.
        receive(reportId, data) {
            const bytes = new Uint8Array(DATA_BYTES);
            bytes.set(data.subarray(0, DATA_BYTES));
            this.received.push({ reportId, bytes: withReportId(bytes), length: data.length });
            if (this.faults.silent || reportId !== REPORT_ID) {
                return [];
            }
            const caps = this.capabilities;
            switch (bytes[0]) {
                case CMD.INFO: {
                    const replies = [];
                    if (this.faults.strayBeforeInfo) {
                        replies.push({ reportId: REPORT_ID, data: statusReply(this.status) });
                    }
                    replies.push({ reportId: REPORT_ID, data: infoReply(this.info1) });
                    replies.push({ reportId: REPORT_ID, data: infoReply(this.info2) });
                    return replies;
                }
                case CMD.STATUS:
                    if (!caps.statusPolling || this.faults.statusSilent) {
                        return [];
                    }
                    this.advancePairing();
                    return [this.shapedStatusReply()];
                case CMD.ENTER_PAIRING:
                    if (isExactly(bytes, CMD.ENTER_PAIRING, ENTER_PAIRING_ARGS)) {
                        this.phase = { polls: 0 };
                        this.status.qualifier = 0;
                    }
                    return [];
                case CMD.CHANGE_ADDRESS:
                    if (caps.addressChange && isExactly(bytes, CMD.CHANGE_ADDRESS, CHANGE_ADDRESS_ARGS)) {
                        this.addressChanges += 1;
                        const n = this.addressChanges;
                        this.status.donglePar1 = address(0xc0, 0xde, 0x00, 0x50, n & 0xff);
                        this.status.donglePar2 = address(0xc0, 0xde, 0x00, 0x51, n & 0xff);
                    }
                    return [];
                default:
                    return [];
            }
        }

        // A reply the tool must not take carries a decoy status, so that taking it would show.
        shapedStatusReply() {
            if (this.faults.idZeroStatus > 0) {
                this.faults.idZeroStatus -= 1;
                return { reportId: 0, data: statusReply(DECOY) };
            }
            if (this.faults.shortStatus > 0) {
                this.faults.shortStatus -= 1;
                return { reportId: REPORT_ID, data: statusReply(DECOY).slice(0, 9) };
            }
            return { reportId: REPORT_ID, data: statusReply(this.status) };
        }

        // Pairing mode: "Pairing..." as code 1, then as code 2, then the outcome; each lasts
        // pollsPerState status polls. On success the keyboard takes the dongle's addresses crosswise.
        advancePairing() {
            if (this.phase === null) {
                return;
            }
            const step = Math.floor(this.phase.polls / this.pollsPerState);
            this.phase.polls += 1;
            const s = this.status;
            if (step === 0) {
                s.dongleState = s.keyboardState = STATE.PAIRING;
                return;
            }
            if (step === 1 || this.pairing === 'never') {
                s.dongleState = s.keyboardState = STATE.PAIRING_ALSO;
                return;
            }
            if (this.pairing === 'success') {
                s.dongleState = s.keyboardState = STATE.SUCCESS;
                s.qualifier = 1;
                s.keyboardPar2 = Uint8Array.from(s.donglePar1);
                s.keyboardPar1 = Uint8Array.from(s.donglePar2);
            } else {
                s.dongleState = s.keyboardState = STATE.FAILURE;
            }
            this.phase = null;
        }

        // The reports taken with this command code, in order.
        requests(command) {
            return this.received.filter((r) => r.bytes[1] === command);
        }
    }

    root.LunaferDongleModel = Object.freeze({
        DongleModel,
        CMD,
        STATE,
        DEFAULT_INFO1,
        OLD_INFO1,
        DEFAULT_INFO2,
        capabilitiesOf,
        infoReply,
        statusReply,
        withReportId,
        DECOY,
        formatAddress,
    });
})(globalThis);
