// The page as an installable app that starts with no network: its service worker
// (service-worker.js) keeps this build's files. A new build is installed beside the one in use and
// taken when the app next starts, or at once when the user says so here; it is never mixed with
// the one that runs.
const SERVICE_WORKER = 'service-worker.js';

class OfflineCopy {
    // `bar`: where the offer of a new version goes (the page bar).
    constructor(bar) {
        this.bar = bar;
        this.offer = null;
        this.restarting = false;
        this.reloaded = false;
    }

    // Registers the worker once the page has loaded and `root` (the window) has been shown, so that
    // its downloads do not slow the start.
    start(root) {
        const workers = navigator.serviceWorker;
        if (!workers || !window.isSecureContext) {
            return; // served from a file, or over plain http: the page works, online only
        }
        const register = () =>
            workers.register(SERVICE_WORKER, { scope: './', updateViaCache: 'none' }).then(
                (registration) => this.watch(registration),
                (e) =>
                    console.warn(
                        `Lunafer will not start offline: the service worker was refused (${e?.message ?? e}).`,
                    ),
            );
        const loaded = () => {
            if (document.readyState === 'complete') {
                register();
            } else {
                window.addEventListener('load', register, { once: true });
            }
        };
        if ('starting' in root.dataset) {
            root.addEventListener('lunafer:shown', loaded, { once: true });
        } else {
            loaded();
        }
        workers.addEventListener('controllerchange', () => {
            if (this.restarting) {
                this.restart();
            } else if (this.offer) {
                this.say('Lunafer was updated in another tab: reload this page to use the new version.', null);
            }
        });
    }

    watch(registration) {
        // A waiting version replaces one in use; a first install has nothing to replace.
        const offerIfWaiting = () => {
            if (registration.waiting && navigator.serviceWorker.controller) {
                this.offerNewVersion(registration.waiting);
            }
        };
        offerIfWaiting();
        registration.addEventListener('updatefound', () => {
            const installing = registration.installing;
            installing?.addEventListener('statechange', () => {
                if (installing.state === 'installed') {
                    offerIfWaiting();
                }
            });
        });
    }

    offerNewVersion(worker) {
        this.say('A new version of Lunafer is ready. It starts the next time you open Lunafer.', {
            label: 'Restart with the new version now',
            act: () => {
                this.restarting = true;
                worker.addEventListener('statechange', () => worker.state === 'activated' && this.restart());
                worker.postMessage({ type: 'take-new-version' });
            },
        });
    }

    // Loads the page again, now all from the new version.
    restart() {
        if (!this.reloaded) {
            this.reloaded = true;
            location.reload();
        }
    }

    say(text, action) {
        if (!this.offer) {
            this.offer = document.createElement('p');
            this.offer.className = 'update-offer';
            this.offer.setAttribute('role', 'status');
            this.bar.append(this.offer);
        }
        const line = document.createElement('span');
        line.textContent = text;
        const parts = [line];
        if (action) {
            const button = document.createElement('button');
            button.type = 'button';
            button.className = 'page-button';
            button.dataset.action = 'take-new-version';
            button.textContent = action.label;
            button.addEventListener('click', action.act, { once: true });
            parts.push(' ', button);
        }
        this.offer.replaceChildren(...parts);
    }
}
