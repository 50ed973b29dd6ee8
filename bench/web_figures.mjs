// The web page's figures, in headless Chromium on localhost (never asserted in tests):
//   - what the site transfers, gzipped: page, script, WebAssembly and the rest;
//   - from navigation to the painted window, against bench/web-bare (the same controls as static
//     HTML, no script, its style sheet and icon files of their own and the site's page bar, as the
//     site is served), both measured in this run, alternately; medians: on localhost, and on a
//     first visit over a slow link (10 Mbit/s, 40 ms round trip) with both sites gzipped as static
//     hosts send them; and the site's start from its service worker's copy, with no network;
//   - the page's CPU while it polls a dongle every 400 ms (the CPU time of the renderer
//     processes, and the main thread's busy time), and its memory (JS heap and WebAssembly memory).
// The page talks to the tests' fake WebHID and dongle model, so no device is needed.
//   node bench/web_figures.mjs [--site DIR] [--runs N] [--seconds S] [--against DIR]
// --against: another build of the site (a copy made before a change), timed in the same runs (on
// localhost, over the slow link and from its service worker).
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { launchBrowser, serveDirectory } from '../tests/web/harness/browser.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const REPO = path.resolve(HERE, '..');
const args = process.argv.slice(2);
const option = (name, fallback) => {
    const i = args.indexOf(name);
    return i >= 0 ? args[i + 1] : fallback;
};
const SITE = path.resolve(option('--site', path.join(REPO, 'build', 'web', 'site')));
const RUNS = Number(option('--runs', 7));
const SECONDS = Number(option('--seconds', 60));
const AGAINST = args.includes('--against') ? path.resolve(option('--against')) : null;
const HARNESS = path.join(REPO, 'tests', 'web', 'harness');
const MODEL = fs.readFileSync(path.join(HARNESS, 'dongle-model.js'), 'utf8');
const FAKE = fs.readFileSync(path.join(HARNESS, 'fake-webhid.js'), 'utf8');

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kib = (n) => `${(n / 1024).toFixed(1)} KiB`;
const mib = (n) => `${(n / 1048576).toFixed(1)} MiB`;

function transferSize() {
    const rows = [];
    const walk = (dir) => {
        for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
            const file = path.join(dir, entry.name);
            if (entry.isDirectory()) {
                walk(file);
            } else {
                const body = fs.readFileSync(file);
                rows.push({
                    file: path.relative(SITE, file),
                    raw: body.length,
                    gzip: zlib.gzipSync(body, { level: 9 }).length,
                });
            }
        }
    };
    walk(SITE);
    return rows.sort((a, b) => b.gzip - a.gzip);
}

// Notes when the window is painted, twice: __shown once it is on the page (the site shows its
// frame and labels before its program runs, the bare page everything at once), __painted once
// the status line holds its first text and can be seen (the site: once its start-up has run);
// each when the frame that drew it has been drawn. Both are checked in each frame, just before it
// is drawn (an animation frame's callback), so that what holds then is what that frame shows, and
// nothing is laid out outside the page's own frames (a check at each change of the page would lay
// out, before its style sheet has come, a page that draws no frame before it). Same markers for
// the site and the bare page. (A build before the window was placed by its style sheet marks the
// window data-unplaced until its script has placed it.)
function markPainted() {
    const marks = {
        __shown: () => {
            const w = document.querySelector('.window');
            return w && !w.hasAttribute('data-unplaced') && w.getClientRects().length > 0;
        },
        __painted: () => {
            const s = document.querySelector('[data-control-id="1000"]');
            return s && s.textContent && s.textContent !== 'Default' && getComputedStyle(s).visibility === 'visible';
        },
    };
    const frame = () => {
        for (const [name, reached] of Object.entries(marks)) {
            if (reached()) {
                delete marks[name];
                setTimeout(() => {
                    window[name] = performance.now();
                }, 0);
            }
        }
        if (Object.keys(marks).length > 0) {
            requestAnimationFrame(frame);
        }
    };
    requestAnimationFrame(frame);
}

// Keeps hold of the page's WebAssembly memories, whether it makes them or its module exports them.
function watchWasmMemory() {
    const memories = [];
    Object.defineProperty(window, '__wasmMemories', { value: memories });
    const Memory = WebAssembly.Memory;
    WebAssembly.Memory = function (...a) {
        const m = new Memory(...a);
        memories.push(m);
        return m;
    };
    WebAssembly.Memory.prototype = Memory.prototype;
    const keep = (result) => {
        const instance = result.instance ?? result;
        for (const value of Object.values(instance.exports ?? {})) {
            if (value instanceof Memory) {
                memories.push(value);
            }
        }
        return result;
    };
    for (const name of ['instantiate', 'instantiateStreaming']) {
        const original = WebAssembly[name];
        WebAssembly[name] = (...a) => original.apply(WebAssembly, a).then(keep);
    }
}

async function freshPage(browser, { fake, setup = [] }) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setCacheEnabled(false);
    await page.evaluateOnNewDocument(markPainted);
    await page.evaluateOnNewDocument(watchWasmMemory);
    if (fake) {
        await page.evaluateOnNewDocument(MODEL);
        await page.evaluateOnNewDocument(FAKE);
        await page.evaluateOnNewDocument((steps) => steps.forEach(([m, ...a]) => window.__fakeHid[m](...a)), setup);
    }
    return { context, page };
}

// 10 Mbit/s both ways and 40 ms of round trip, as CDP takes them (bytes a second, ms).
const SLOW_LINK = Object.freeze({
    offline: false,
    latency: 40,
    downloadThroughput: 1_250_000,
    uploadThroughput: 1_250_000,
});

// Both pages get the fake WebHID, so that its small cost falls on both. `link`: network
// conditions for the page (none: localhost as it is).
async function timeToPaint(browser, url, link = null) {
    const { context, page } = await freshPage(browser, { fake: true });
    try {
        if (link) {
            const client = await page.createCDPSession();
            await client.send('Network.enable');
            await client.send('Network.emulateNetworkConditions', link);
        }
        await page.goto(url, { waitUntil: 'load' });
        await page.waitForFunction(() => window.__painted !== undefined && window.__shown !== undefined, {
            timeout: 30_000,
        });
        return await page.evaluate(() => ({ shown: window.__shown, painted: window.__painted }));
    } finally {
        await context.close();
    }
}

// Starts from the service worker's copy: one visit installs it, then each reload, with no network,
// is timed to the painted window.
async function timesFromServiceWorker(browser, url, runs) {
    const { context, page } = await freshPage(browser, { fake: true });
    try {
        await page.goto(url, { waitUntil: 'load' });
        await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
        await page.setCacheEnabled(true);
        await page.setOfflineMode(true);
        const times = [];
        for (let i = 0; i <= runs; i += 1) {
            await page.reload({ waitUntil: 'load' });
            await page.waitForFunction(() => window.__painted !== undefined, { timeout: 30_000 });
            times.push(await page.evaluate(() => window.__painted)); // its state shown
        }
        return times.slice(1); // the first reload is the first the worker controls
    } finally {
        await context.close();
    }
}

async function rendererCpuSeconds(client) {
    const { processInfo } = await client.send('SystemInfo.getProcessInfo');
    return new Map(processInfo.filter((p) => p.type === 'renderer').map((p) => [p.id, p.cpuTime]));
}

async function whilePolling(browser, url) {
    const browserClient = await browser.target().createCDPSession();
    const before = await rendererCpuSeconds(browserClient);
    const { context, page } = await freshPage(browser, { fake: true, setup: [['addDongle', 'a']] });
    try {
        const client = await page.createCDPSession();
        await client.send('Performance.enable');
        await page.goto(url, { waitUntil: 'load' });
        await page.waitForFunction(
            () => document.querySelector('[data-control-id="1000"]')?.textContent === 'Connected',
            { timeout: 30_000 },
        );
        await page.waitForFunction(() => window.__fakeHid.sent('a', 0x51).length > 2, { timeout: 30_000 });
        const mine = [...(await rendererCpuSeconds(browserClient)).keys()].filter((id) => !before.has(id));
        const metrics = async () =>
            Object.fromEntries((await client.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
        const cpu0 = await rendererCpuSeconds(browserClient);
        const m0 = await metrics();
        const polls0 = await page.evaluate(() => window.__fakeHid.sent('a', 0x51).length);
        const t0 = Date.now();
        await new Promise((r) => setTimeout(r, SECONDS * 1000));
        const wall = (Date.now() - t0) / 1000;
        const cpu1 = await rendererCpuSeconds(browserClient);
        const m1 = await metrics();
        const polls = (await page.evaluate(() => window.__fakeHid.sent('a', 0x51).length)) - polls0;
        const rendererCpu = mine.reduce((sum, id) => sum + (cpu1.get(id) - cpu0.get(id)), 0);
        const wasm = await page.evaluate(() => window.__wasmMemories.reduce((sum, m) => sum + m.buffer.byteLength, 0));
        await client.send('HeapProfiler.collectGarbage');
        const m2 = await metrics();
        return {
            wall,
            polls,
            rendererCpuPercent: (100 * rendererCpu) / wall,
            mainThreadPercent: (100 * (m1.TaskDuration - m0.TaskDuration)) / wall,
            scriptPercent: (100 * (m1.ScriptDuration - m0.ScriptDuration)) / wall,
            jsHeapUsed: m2.JSHeapUsedSize,
            jsHeapTotal: m2.JSHeapTotalSize,
            wasm,
            renderers: mine.length,
        };
    } finally {
        await context.close();
    }
}

if (!fs.existsSync(path.join(SITE, 'index.html'))) {
    console.error(`bench/web_figures.mjs: no site at ${SITE}; run scripts/build-web first`);
    process.exit(2);
}

const sizes = transferSize();
const total = sizes.reduce((s, r) => s + r.gzip, 0);
console.log(`\nWeb site, ${SITE}: transfer size, gzip -9`);
for (const r of sizes) {
    console.log(`  ${r.file.padEnd(32)} ${kib(r.raw).padStart(11)} raw  ${kib(r.gzip).padStart(11)} gzip`);
}
console.log(
    `  ${'all files'.padEnd(32)} ${kib(sizes.reduce((s, r) => s + r.raw, 0)).padStart(11)} raw  ${kib(total).padStart(11)} gzip (aim: under 250 KB)`,
);

// The bare page as the site is served: its files, and the site's icon.
const BARE = fs.mkdtempSync(path.join(os.tmpdir(), 'lunafer-bare-'));
for (const file of fs.readdirSync(path.join(HERE, 'web-bare'))) {
    fs.copyFileSync(path.join(HERE, 'web-bare', file), path.join(BARE, file));
}
fs.copyFileSync(path.join(SITE, 'lunafer.svg'), path.join(BARE, 'lunafer.svg'));

const browser = await launchBrowser();
const site = await serveDirectory(SITE);
const bare = await serveDirectory(BARE);
const against = AGAINST ? await serveDirectory(AGAINST) : null;
const siteGzipped = await serveDirectory(SITE, { gzip: true });
const bareGzipped = await serveDirectory(BARE, { gzip: true });
const againstGzipped = AGAINST ? await serveDirectory(AGAINST, { gzip: true }) : null;
const runsLine = (times) => `(runs: ${times.map((t) => t.toFixed(0)).join(', ')})`;
try {
    // Each site and the bare page alternately, in fresh contexts; one of each first, not counted:
    // the browser's own start-up.
    const timeAlternately = async (pairs, link) => {
        const times = pairs.map(() => []);
        for (const [url] of pairs) {
            await timeToPaint(browser, url, link);
        }
        for (let i = 0; i < RUNS; i += 1) {
            for (const [j, [url]] of pairs.entries()) {
                times[j].push(await timeToPaint(browser, url, link));
            }
        }
        return times;
    };
    const local = [[site.url, 'the site'], [bare.url, 'the bare page'], ...(against ? [[against.url, AGAINST]] : [])];
    const localTimes = await timeAlternately(local);
    const report = (title, names, times) => {
        for (const [what, key] of [
            ['the window shown (the site: its frame and labels, before its program runs)', 'shown'],
            ['its state shown (the site: once its start-up has run)', 'painted'],
        ]) {
            const of = (j) => times[j].map((t) => t[key]);
            const bareMedian = median(of(1));
            console.log(`\n${title}: ${what}, median of ${RUNS}:`);
            for (const [j, name] of names.entries()) {
                const m = median(of(j));
                const ratio = j === 1 ? '' : `  ${(m / bareMedian).toFixed(2)} x the bare page (aim: within 1.5 x)`;
                console.log(`  ${name.padEnd(14)} ${m.toFixed(0).padStart(5)} ms${ratio}  ${runsLine(of(j))}`);
            }
        }
    };
    report(
        'Navigation, localhost, no cache',
        local.map(([, name]) => name),
        localTimes,
    );
    const bareMedian = median(localTimes[1].map((t) => t.painted));

    const slowPairs = [
        [siteGzipped.url, 'the site'],
        [bareGzipped.url, 'the bare page'],
        ...(against ? [[againstGzipped.url, AGAINST]] : []),
    ];
    const slow = await timeAlternately(slowPairs, SLOW_LINK);
    report(
        'First visit over 10 Mbit/s with a 40 ms round trip, gzipped, no cache',
        slowPairs.map(([, name]) => name),
        slow,
    );

    console.log(`\nA start from the service worker's copy, no network, median of ${RUNS}:`);
    for (const [url, name] of [[site.url, 'the site'], ...(against ? [[against.url, AGAINST]] : [])]) {
        const cached = await timesFromServiceWorker(browser, url, RUNS);
        console.log(
            `  ${name.padEnd(14)} ${median(cached).toFixed(0).padStart(5)} ms  (the bare page on localhost: ${bareMedian.toFixed(0)} ms)  ${runsLine(cached)}`,
        );
    }

    const p = await whilePolling(browser, site.url);
    console.log(`\nWhile polling a dongle for ${p.wall.toFixed(0)} s (${p.polls} polls):`);
    console.log(
        `  renderer CPU   ${p.rendererCpuPercent.toFixed(2)} % of a core (all renderer processes started with the page: ${p.renderers})`,
    );
    console.log(`  main thread    ${p.mainThreadPercent.toFixed(2)} % busy, script ${p.scriptPercent.toFixed(2)} %`);
    console.log(`  JS heap        ${mib(p.jsHeapUsed)} used of ${mib(p.jsHeapTotal)} (after a collection)`);
    console.log(`  wasm memory    ${mib(p.wasm)}`);
} finally {
    await browser.close();
    await site.close();
    await bare.close();
    await siteGzipped.close();
    await bareGzipped.close();
    await againstGzipped?.close();
    await against?.close();
    fs.rmSync(BARE, { recursive: true, force: true });
}
