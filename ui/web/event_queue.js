// The page's event queue: what the program waits on, as a Windows GUI thread waits on its message
// queue. Scripts post; the program takes one event at a time through lunafer_next_event. The
// program is never called while it waits: it asks, and a promise answers.
// The numbers are those of ui/web/page_events.h.
const PageEvent = Object.freeze({
    TIMER: 1,
    DEVICE_CHANGE: 2,
    CLICK: 3,
    SYS_COMMAND: 4,
    BOX_CLOSED: 5,
    USE_WEBHID: 100,
    USE_VIRTUAL_DONGLE: 101,
    OPEN_RECORDING: 102,
    SAVE_RECORDING: 103,
    UNPLUG_VIRTUAL_DONGLE: 104,
    PLUG_VIRTUAL_DONGLE: 105,
    REPLAY_DEPARTED: 106,
    REPLAY_ENDED: 107,
});

// A device change event's value: DeviceChange in hid/device_change.h.
const DEVICE_ARRIVAL = 1;
const DEVICE_REMOVAL = 2;

class EventQueue {
    constructor() {
        this.events = [];
        this.waiter = null;
        this.later = new Set(); // timeouts of delayed window events
        this.timers = new Map(); // timer id -> interval
        // Called each time the program has handled what was queued and waits for more: the page
        // shows its state then, never halfway through a handler (a listing before its open).
        this.onIdle = () => {};
    }

    // The program waits for an event now.
    get idle() {
        return this.waiter !== null;
    }

    // `coalesce`: like a window's timer message, an event already waiting is not queued twice.
    post(type, a = 0, b = 0, { coalesce = false } = {}) {
        if (coalesce && this.events.some((e) => e[0] === type && e[1] === a && e[2] === b)) {
            return;
        }
        this.events.push([type, a, b]);
        if (this.waiter) {
            const wake = this.waiter;
            this.waiter = null;
            wake();
        }
    }

    postLater(delayMs, type, a = 0, b = 0) {
        if (delayMs <= 0) {
            this.post(type, a, b);
            return;
        }
        const handle = setTimeout(() => {
            this.later.delete(handle);
            this.post(type, a, b);
        }, delayMs);
        this.later.add(handle);
    }

    // Resolves with the oldest event, waiting for one if none is queued. As on Windows, a timer
    // tick comes only when nothing else waits: an event posted before it (a replay's click, a
    // device change) goes first, also one whose delay has not yet run out.
    async next() {
        for (;;) {
            const other = this.events.findIndex((e) => e[0] !== PageEvent.TIMER);
            if (other >= 0) {
                return this.events.splice(other, 1)[0];
            }
            if (this.events.length > 0 && this.later.size === 0) {
                return this.events.shift();
            }
            await new Promise((resolve) => {
                this.waiter = resolve;
                // Apart from the wait itself: what the page does then cannot break the program's loop.
                Promise.resolve().then(() => this.idle && this.onIdle());
            });
        }
    }

    setTimer(id, intervalMs) {
        this.killTimer(id);
        this.timers.set(id, setInterval(() => this.post(PageEvent.TIMER, id, 0, { coalesce: true }), Math.max(1, intervalMs)));
    }

    killTimer(id) {
        clearInterval(this.timers.get(id));
        this.timers.delete(id);
        this.events = this.events.filter((e) => !(e[0] === PageEvent.TIMER && e[1] === id));
    }

    // A window has gone: its timers stop, its waiting and delayed window events are dropped.
    dropWindowEvents() {
        for (const id of [...this.timers.keys()]) {
            this.killTimer(id);
        }
        this.later.forEach(clearTimeout);
        this.later.clear();
        this.events = this.events.filter((e) => e[0] >= 100);
    }
}
