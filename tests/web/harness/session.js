// One page under test: the site loaded in its own browser context with the fake WebHID injected
// before the page's scripts, read through the DOM contract without ever lending the page a user
// gesture (puppeteer's own evaluate would), and kept to its word: an uncaught error, a refused
// resource or a policy violation fails the test.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, serveDirectory } from './browser.js';
import { BOX, CONTROL, READY } from './contract.js';
import { OUTPUT, SITE } from './paths.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));

const MODEL_SOURCE = fs.readFileSync(path.join(HERE, 'dongle-model.js'), 'utf8');
const FAKE_SOURCE = fs.readFileSync(path.join(HERE, 'fake-webhid.js'), 'utf8');

// Notes what the page meets that a user would not want: policy violations, uncaught errors.
function watchPage() {
    const seen = { violations: [], errors: [] };
    Object.defineProperty(window, '__pageWatch', { value: seen, enumerable: false });
    document.addEventListener('securitypolicyviolation', (e) => {
        seen.violations.push(
            `${e.violatedDirective} blocked ${e.blockedURI || '(inline)'} at ${e.sourceFile}:${e.lineNumber}`,
        );
    });
    window.addEventListener('error', (e) => seen.errors.push(String(e.message)));
    window.addEventListener('unhandledrejection', (e) => seen.errors.push(`unhandled rejection: ${e.reason}`));
}

function applySetup(steps) {
    for (const [method, ...args] of steps) {
        window.__fakeHid[method](...args);
    }
}

let shared = null; // { browser, server, spare } for this test file's process

// A fresh browser context with its page; making one takes a second or more here, so the next one
// is made while a test runs.
async function freshPage(browser) {
    const context = await browser.createBrowserContext();
    return { context, page: await context.newPage() };
}

async function nextPage() {
    if (!shared) {
        assert.ok(fs.existsSync(path.join(SITE, 'index.html')), `no site at ${SITE}: run scripts/build-web first`);
        const browser = await launchBrowser();
        shared = { browser, server: await serveDirectory(SITE), spare: freshPage(browser) };
    }
    const taken = await shared.spare;
    shared.spare = freshPage(shared.browser);
    shared.spare.catch(() => {});
    return { ...taken, server: shared.server };
}

after(async () => {
    if (shared) {
        await shared.spare.then((s) => s.context.close()).catch(() => {});
        await shared.browser.close();
        await shared.server.close();
    }
});

export class PageSession {
    constructor(page, client, context, server, ownsContext = true) {
        this.page = page;
        this.client = client;
        this.context = context;
        this.server = server;
        this.ownsContext = ownsContext;
        this.console = [];
        this.dialogs = []; // alert(), confirm() and the like: the page must raise none
        this.failedRequests = [];
        this.requests = []; // every URL the page asked for
    }

    // options.setup: calls on window.__fakeHid made before the page's scripts run, as
    // [method, ...args]; options.hid false: a browser without WebHID; options.beforeLoad: a function run in the page after them;
    // options.colorScheme, options.scale (device scale factor), options.zoom (CSS zoom of the
    // page, as the browser's zoom), options.downloads (a folder for downloads); options.beside: a
    // session whose browser context this page opens in, as a second tab of the same browser;
    // options.insecure: the site loaded from an address that is not a secure context;
    // options.beforeGoto(page): run before the navigation; options.ready false: do not wait for
    // the window.
    static async open(options = {}) {
        const beside = options.beside;
        const { context, page, server } = beside
            ? { context: beside.context, page: await beside.context.newPage(), server: beside.server }
            : await nextPage();
        const session = new PageSession(page, await page.createCDPSession(), context, server, !beside);
        page.on('console', (m) => session.console.push(`${m.type()}: ${m.text()}`));
        page.on('pageerror', (e) => session.console.push(`pageerror: ${e.message}`));
        page.on('dialog', async (d) => {
            session.dialogs.push(`${d.type()}: ${d.message()}`);
            await d.dismiss();
        });
        page.on('request', (r) => session.requests.push(r.url()));
        page.on('requestfailed', (r) => session.failedRequests.push(`${r.url()}: ${r.failure()?.errorText}`));
        if (options.scale || options.viewport) {
            await page.setViewport(
                Object.assign({ width: 1000, height: 760, deviceScaleFactor: options.scale ?? 1 }, options.viewport),
            );
        }
        if (options.colorScheme) {
            await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: options.colorScheme }]);
        }
        if (options.downloads) {
            await session.client.send('Browser.setDownloadBehavior', {
                behavior: 'allow',
                downloadPath: options.downloads,
                browserContextId: context.id,
                eventsEnabled: true,
            });
        }
        await page.evaluateOnNewDocument(watchPage);
        if (options.hid === false) {
            await page.evaluateOnNewDocument(() => delete Navigator.prototype.hid);
        } else {
            await page.evaluateOnNewDocument(MODEL_SOURCE);
            await page.evaluateOnNewDocument(FAKE_SOURCE);
            await page.evaluateOnNewDocument(applySetup, options.setup ?? []);
        }
        if (options.beforeLoad) {
            await page.evaluateOnNewDocument(options.beforeLoad);
        }
        await options.beforeGoto?.(page);
        // ready false: the test itself waits for what it needs (the page may not even load whole).
        const ready = options.ready ?? true;
        await page.goto((options.insecure ? server.insecureUrl : server.url) + (options.query ?? ''), {
            waitUntil: ready ? 'load' : 'domcontentloaded',
        });
        if (options.zoom) {
            await session.setZoom(options.zoom);
        }
        if (ready) {
            await session.waitFor(READY, [], { what: 'the window to be ready' });
        }
        return session;
    }

    // The browser's own zoom: the page's CSS pixels grow, the window stays as wide in CSS pixels.
    async setZoom(factor) {
        const { width, height } = this.page.viewport() ?? { width: 1000, height: 760 };
        await this.page.setViewport({
            width: Math.round(width / factor),
            height: Math.round(height / factor),
            deviceScaleFactor: factor,
        });
    }

    // Runs fn(...args) in the page as a script would, with no user gesture; gives its value.
    async peek(fn, ...args) {
        const expression = `(${fn.toString()})(...${JSON.stringify(args)})`;
        const r = await this.client.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
        if (r.exceptionDetails) {
            const d = r.exceptionDetails;
            throw new Error(`in the page: ${d.exception?.description ?? d.text}`);
        }
        return r.result.value;
    }

    // The fake WebHID's control (see fake-webhid.js).
    hid(method, ...args) {
        return this.peek(
            (m, a) => {
                const v = window.__fakeHid[m](...a);
                return v === undefined ? null : v;
            },
            method,
            args,
        );
    }

    // Waits, without a gesture, until fn(...args) gives a truthy value; gives that value. Bounded.
    async waitFor(fn, args = [], { timeout = 5000, what = fn.toString() } = {}) {
        const end = Date.now() + timeout;
        let last;
        for (;;) {
            last = await this.peek(fn, ...args);
            if (last) {
                return last;
            }
            if (Date.now() > end) {
                throw new Error(
                    `waited ${timeout} ms for ${what}; last saw ${JSON.stringify(last)}\n${await this.describe()}`,
                );
            }
            await new Promise((r) => setTimeout(r, 25));
        }
    }

    // Every control that has an id: {id: {text, colour, visible}}.
    window() {
        return this.peek((selector) => {
            const out = {};
            for (const el of document.querySelectorAll(selector)) {
                const style = getComputedStyle(el);
                out[el.dataset.controlId] = {
                    text: el.textContent,
                    colour: style.color,
                    visible:
                        style.visibility !== 'hidden' && style.display !== 'none' && el.getClientRects().length > 0,
                };
            }
            return out;
        }, CONTROL);
    }

    async text(id) {
        return (await this.window())[id]?.text;
    }

    // Waits until control `id` shows `text` (and, if given, in `colour`).
    waitForText(id, text, { colour, timeout } = {}) {
        return this.waitFor(
            (selector, wantedId, wanted, wantedColour) => {
                const el = document.querySelector(`${selector}[data-control-id="${wantedId}"]`);
                return (
                    el !== null &&
                    el.textContent === wanted &&
                    (!wantedColour || getComputedStyle(el).color === wantedColour)
                );
            },
            [CONTROL, id, text, colour ?? null],
            { timeout, what: `control ${id} to show ${JSON.stringify(text)}${colour ? ' in ' + colour : ''}` },
        );
    }

    // The open message box, or null: {caption, text, icon, focused}.
    box() {
        return this.peek(BOX.read, BOX);
    }

    waitForBox(timeout = 5000) {
        return this.waitFor(BOX.read, [BOX], { timeout, what: 'a message box' });
    }

    async waitForNoBox(timeout = 5000) {
        await this.waitFor((b) => !document.querySelector(b.open), [BOX], { timeout, what: 'the box to close' });
    }

    // A real click (a user gesture), as a pointing user makes it: once the control takes clicks
    // (the window is inert until its start-up has run).
    async click(selector) {
        await this.page.waitForSelector(selector, { visible: true, timeout: 5000 });
        await this.waitFor((sel) => !document.querySelector(sel)?.closest('[inert]'), [selector], {
            what: `${selector} to take clicks`,
        });
        await this.page.click(selector);
    }

    async clickControl(id) {
        await this.click(`${CONTROL}[data-control-id="${id}"]`);
    }

    // Errors, violations and dialogs the page caused.
    async troubles() {
        const watched = await this.peek(() => window.__pageWatch);
        // Any interface but a dongle's vendor interface, opened: a keyboard's keys could be read.
        const wrongOpens = await this.peek(() => (window.__fakeHid ? window.__fakeHid.wrongOpens() : []));
        return {
            violations: watched.violations,
            errors: watched.errors,
            dialogs: this.dialogs,
            failedRequests: this.failedRequests,
            wrongOpens,
        };
    }

    async describe() {
        try {
            return `window: ${JSON.stringify(await this.window())}\nbox: ${JSON.stringify(await this.box())}`;
        } catch (e) {
            return `(page unreadable: ${e.message})`;
        }
    }

    async saveArtifacts(name) {
        fs.mkdirSync(OUTPUT, { recursive: true });
        const base = path.join(OUTPUT, name.replace(/[^A-Za-z0-9_.-]+/g, '-').slice(0, 120));
        try {
            await this.page.screenshot({ path: `${base}.png`, fullPage: true });
        } catch (e) {
            this.console.push(`(no screenshot: ${e.message})`);
        }
        let hidLog = [];
        try {
            hidLog = (await this.peek(() => Boolean(window.__fakeHid))) ? await this.hid('log') : [];
        } catch {
            // the page may be gone
        }
        const lines = [
            ...this.console.map((l) => `console ${l}`),
            ...this.dialogs.map((l) => `dialog ${l}`),
            ...this.failedRequests.map((l) => `request failed ${l}`),
            await this.describe(),
            ...hidLog.map((e) => `hid ${e.at.toFixed(1)} ${JSON.stringify(e)}`),
        ];
        fs.writeFileSync(`${base}.log`, lines.join('\n') + '\n');
        return base;
    }

    async close() {
        await (this.ownsContext ? this.context.close() : this.page.close());
    }
}

// A test on a fresh page: on failure the screenshot, the page's console and the fake's log go to
// build/web/test-output/; at the end the page must have raised no error, alert or violation, and
// opened no interface but a dongle's vendor interface.
export function pageTest(name, options, body) {
    if (typeof options === 'function') {
        body = options;
        options = {};
    }
    test(name, { timeout: options.timeout ?? 60_000 }, async (t) => {
        const session = await PageSession.open(options);
        try {
            await body(session, t);
            const troubles = await session.troubles();
            if (!options.allowTroubles) {
                assert.deepEqual(
                    troubles,
                    { violations: [], errors: [], dialogs: [], failedRequests: [], wrongOpens: [] },
                    'the page ran clean',
                );
            }
        } catch (e) {
            const base = await session.saveArtifacts(`${path.basename(process.argv[1] ?? 'web')}-${name}`);
            e.message += `\n(screenshot and logs: ${base}.png, ${base}.log)`;
            throw e;
        } finally {
            await session.close();
        }
    });
}
