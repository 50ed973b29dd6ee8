// The web page's figures, in headless Chromium on localhost (never asserted in tests):
//   - what the site transfers, gzipped: page, script, WebAssembly and the rest;
//   - from navigation to the painted window, against bench/web-bare (the same controls as static
//     HTML, no script), both measured in this run, alternately; medians;
//   - the page's CPU while it polls a dongle every 400 ms (the CPU time of the renderer
//     processes, and the main thread's busy time), and its memory (JS heap and WebAssembly memory).
// The page talks to the tests' fake WebHID and dongle model, so no device is needed.
//   node bench/web_figures.mjs [--site DIR] [--runs N] [--seconds S] [--against DIR]
// --against: another build of the site (a copy made before a change), timed in the same run.
import fs from 'node:fs';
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

// Notes when the window is painted: the status line has its first text, and a frame has been
// drawn after it. Same marker for the site and the bare page.
function markPainted() {
    const done = () =>
        requestAnimationFrame(() =>
            setTimeout(() => {
                window.__painted = performance.now();
            }, 0),
        );
    const check = () => {
        const s = document.querySelector('[data-control-id="1000"]');
        if (s && s.textContent && s.textContent !== 'Default') {
            observer.disconnect();
            done();
            return true;
        }
        return false;
    };
    const observer = new MutationObserver(check);
    document.addEventListener('DOMContentLoaded', () => {
        if (!check()) {
            observer.observe(document.body, { subtree: true, childList: true, characterData: true });
        }
    });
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

// Both pages get the fake WebHID, so that its small cost falls on both.
async function timeToPaint(browser, url) {
    const { context, page } = await freshPage(browser, { fake: true });
    try {
        await page.goto(url, { waitUntil: 'load' });
        await page.waitForFunction(() => window.__painted !== undefined, { timeout: 30_000 });
        return await page.evaluate(() => window.__painted);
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

const browser = await launchBrowser();
const site = await serveDirectory(SITE);
const bare = await serveDirectory(path.join(HERE, 'web-bare'));
const against = AGAINST ? await serveDirectory(AGAINST) : null;
try {
    const siteTimes = [];
    const bareTimes = [];
    const againstTimes = [];
    // One of each first, not counted: the browser's own start-up.
    await timeToPaint(browser, site.url);
    await timeToPaint(browser, bare.url);
    for (let i = 0; i < RUNS; i += 1) {
        siteTimes.push(await timeToPaint(browser, site.url));
        bareTimes.push(await timeToPaint(browser, bare.url));
        if (against) {
            againstTimes.push(await timeToPaint(browser, against.url));
        }
    }
    const ratio = median(siteTimes) / median(bareTimes);
    console.log(`\nNavigation to the painted window, localhost, no cache, median of ${RUNS}:`);
    console.log(
        `  the site       ${median(siteTimes).toFixed(0)} ms  (runs: ${siteTimes.map((t) => t.toFixed(0)).join(', ')})`,
    );
    console.log(
        `  the bare page  ${median(bareTimes).toFixed(0)} ms  (runs: ${bareTimes.map((t) => t.toFixed(0)).join(', ')})`,
    );
    console.log(`  ratio          ${ratio.toFixed(2)} x (aim: within 1.5 x)`);
    if (against) {
        console.log(
            `  ${AGAINST}: ${median(againstTimes).toFixed(0)} ms, ${(median(againstTimes) / median(bareTimes)).toFixed(2)} x (runs: ${againstTimes.map((t) => t.toFixed(0)).join(', ')})`,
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
    await against?.close();
}
