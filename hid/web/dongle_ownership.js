// Which tab of this browser uses the dongles. Every tab that opens a HID device receives all of its
// input reports, so two tabs polling one dongle read each other's replies and a command sent from
// one changes what the other shows. One tab at a time holds the lock (Web Locks: the tabs of one
// browser profile and one site); the others wait until it lets go, or take it over on the user's
// word. Where navigator.locks is missing this tab uses the dongles as if it were alone.
const DONGLE_LOCK = 'lunafer-dongles';

const OWNERSHIP = Object.freeze({
    IDLE: 'idle', // not asked for: the window runs on something else
    ASKING: 'asking', // asked for, the answer not yet come
    OWNED: 'owned',
    ELSEWHERE: 'elsewhere', // another tab has it; this one waits
    TAKEN: 'taken', // another tab took it over from this one; this one waits
});

class DongleOwnership {
    // `onChange(state, before)` hears every change of state.
    constructor(onChange) {
        this.onChange = onChange;
        this.state = OWNERSHIP.IDLE;
        this.generation = 0; // a claim, a release or a take-over makes the older requests void
        this.releaseHeld = null;
        this.waiting = null; // the AbortController of the request that waits its turn
        this.settled = Promise.resolve();
    }

    get locks() {
        return typeof navigator !== 'undefined' ? navigator.locks : undefined;
    }

    get owned() {
        return this.state === OWNERSHIP.OWNED;
    }

    // Another tab has the dongles, or this tab does not know yet whether it has them.
    get withheld() {
        return this.state !== OWNERSHIP.OWNED && this.state !== OWNERSHIP.IDLE;
    }

    // Asks for the dongles (`steal`: from the tab that has them, on the user's word); `settled`
    // resolves once this tab knows whether it has them.
    claim(steal = false) {
        const generation = this.renew();
        if (!this.locks) {
            this.set(OWNERSHIP.OWNED);
            this.settled = Promise.resolve();
            return;
        }
        this.set(OWNERSHIP.ASKING);
        this.settled = this.ask(generation, steal ? { steal: true } : { ifAvailable: true }).then((granted) => {
            if (!granted && generation === this.generation) {
                this.set(OWNERSHIP.ELSEWHERE);
                this.waitTurn(generation);
            }
        });
    }

    // Lets go of the dongles, or of the wait for them.
    release() {
        this.renew();
        this.set(OWNERSHIP.IDLE);
    }

    // The user's word: this tab takes the dongles from the tab that has them.
    takeOver() {
        if (this.state !== OWNERSHIP.ELSEWHERE && this.state !== OWNERSHIP.TAKEN) {
            return;
        }
        const generation = this.renew();
        this.set(OWNERSHIP.ASKING);
        this.settled = this.ask(generation, { steal: true }).then(() => {});
    }

    renew() {
        this.waiting?.abort();
        this.waiting = null;
        this.releaseHeld?.();
        this.releaseHeld = null;
        return ++this.generation;
    }

    waitTurn(generation) {
        const waiting = new AbortController();
        this.waiting = waiting;
        this.ask(generation, { signal: waiting.signal });
    }

    // True once the lock is held, until it is released or taken over; false when it was not to be had.
    ask(generation, options) {
        return new Promise((answer) => {
            let holding = false;
            this.locks
                .request(DONGLE_LOCK, options, (lock) => {
                    if (!lock || generation !== this.generation) {
                        answer(false);
                        return undefined; // not held, or let go at once: this request is void
                    }
                    holding = true;
                    this.waiting = null;
                    this.set(OWNERSHIP.OWNED);
                    answer(true);
                    return new Promise((release) => {
                        this.releaseHeld = release;
                    });
                })
                .catch(() => {
                    // A withdrawn wait, or (while held) another tab's take-over.
                    answer(false);
                    if (holding && generation === this.generation) {
                        this.releaseHeld = null;
                        this.set(OWNERSHIP.TAKEN);
                        this.waitTurn(generation);
                    }
                });
        });
    }

    set(state) {
        const before = this.state;
        if (state !== before) {
            this.state = state;
            this.onChange(state, before);
        }
    }
}
