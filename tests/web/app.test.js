// The page as an app: installable in Chromium, started with no network from its service worker,
// a new version taken whole (never half), and never run inside another site's frame.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { launchBrowser, serveDirectory } from './harness/browser.js';
import { OUTPUT, REPO, SITE } from './harness/paths.js';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const MODEL = fs.readFileSync(path.join(HERE, 'harness', 'dongle-model.js'), 'utf8');
const FAKE = fs.readFileSync(path.join(HERE, 'harness', 'fake-webhid.js'), 'utf8');
// The files the service worker keeps, as the site's build lists them.
const FILES = [
    'index.html',
    'lunafer.css',
    'lunafer-page.js',
    'lunafer-core.js',
    'lunafer-core.wasm',
    'lunafer.svg',
    'lunafer-256.png',
    'lunafer.webmanifest',
    'install.html',
];

const cleanups = [];
after(async () => {
    for (const clean of cleanups.reverse()) {
        await clean();
    }
});

async function browser() {
    const b = await launchBrowser();
    cleanups.push(() => b.close());
    return b;
}

// A copy of the site that a test may change, served as a static host serves it.
async function servedCopy() {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'lunafer-site-'));
    for (const file of [...FILES, 'service-worker.js']) {
        fs.copyFileSync(path.join(SITE, file), path.join(dir, file));
    }
    const server = await serveDirectory(dir);
    cleanups.push(async () => {
        await server.close();
        fs.rmSync(dir, { recursive: true, force: true });
    });
    return { dir, server };
}

// A page in the browser's own profile (an incognito one installs nothing), with the fake WebHID.
async function appPage(b) {
    const page = await b.defaultBrowserContext().newPage();
    await page.evaluateOnNewDocument(MODEL);
    await page.evaluateOnNewDocument(FAKE);
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    return { page, problems };
}

// The window has started and is shown.
const shown = (page) =>
    page.waitForFunction(
        () => {
            const w = document.querySelector('main.window');
            const status = document.querySelector('[data-control-id="1000"]');
            return w && !w.hasAttribute('data-starting') && status?.textContent === 'Disconnected';
        },
        { timeout: 10_000 },
    );

const controlled = (page) =>
    page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10_000 });

// The page's service worker has taken over (and dropped what it drops).
const activated = (page) =>
    page.evaluate(async () => {
        const worker = (await navigator.serviceWorker.ready).active;
        await new Promise((resolve) => {
            const done = () => worker.state === 'activated' && resolve();
            worker.addEventListener('statechange', done);
            done();
        });
        return true;
    });

// A first visit of a copy of the site, until its service worker has taken over.
async function firstVisit() {
    const b = await browser();
    const site = await servedCopy();
    const { page, problems } = await appPage(b);
    await page.goto(site.server.url, { waitUntil: 'load' });
    await shown(page);
    await activated(page);
    return { ...site, page, problems };
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const hashesOf = (dir) => Object.fromEntries(FILES.map((f) => [f, sha256(fs.readFileSync(path.join(dir, f)))]));

// Every file of the site as the page gets it now (through its service worker), hashed.
const servedHashes = (page) =>
    page.evaluate(async (files) => {
        const out = {};
        for (const file of files) {
            const bytes = await (await fetch(file)).arrayBuffer();
            out[file] = [...new Uint8Array(await crypto.subtle.digest('SHA-256', bytes))]
                .map((b) => b.toString(16).padStart(2, '0'))
                .join('');
        }
        return out;
    }, FILES);

// Makes a new version of the site in `dir`: every file changed, and its service worker written by
// the build's own script.
function newVersion(dir, mark) {
    for (const file of FILES) {
        const at = path.join(dir, file);
        const ext = path.extname(file);
        if (ext === '.wasm') {
            // A custom section at the end: the module stays the same program.
            const name = Buffer.from(mark);
            fs.appendFileSync(at, Buffer.concat([Buffer.from([0, name.length + 1, name.length]), name]));
        } else if (ext === '.png') {
            fs.appendFileSync(at, Buffer.from(mark)); // past the image's end, which readers skip
        } else if (ext === '.webmanifest') {
            fs.appendFileSync(at, `\n${' '.repeat(mark.length)}\n`);
        } else {
            const comment = {
                '.html': `<!-- ${mark} -->`,
                '.css': `/* ${mark} */`,
                '.js': `// ${mark}`,
                '.svg': `<!-- ${mark} -->`,
            }[ext];
            fs.appendFileSync(at, `\n${comment}\n`);
        }
    }
    execFileSync('cmake', [
        `-DSITE=${dir}`,
        `-DFILES=${FILES.join('|')}`,
        `-DTEMPLATE=${path.join(REPO, 'app', 'web', 'service_worker.js')}`,
        `-DOUTPUT=${path.join(dir, 'service-worker.js')}`,
        '-P',
        path.join(REPO, 'app', 'web', 'write_service_worker.cmake'),
    ]);
}

async function saveShot(page, name) {
    fs.mkdirSync(OUTPUT, { recursive: true });
    await page.screenshot({ path: path.join(OUTPUT, `app.test.js-${name}.png`) }).catch(() => {});
}

test(
    'installable: Chromium finds the manifest and the service worker and reports nothing missing',
    { timeout: 60_000 },
    async () => {
        const b = await browser();
        const { server } = await servedCopy();
        const { page, problems } = await appPage(b);
        const client = await page.createCDPSession();
        await page.goto(server.url, { waitUntil: 'load' });
        await shown(page);
        await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
        const manifest = await client.send('Page.getAppManifest');
        assert.equal(manifest.url, `${server.url}lunafer.webmanifest`);
        assert.deepEqual(manifest.errors, []);
        const data = JSON.parse(manifest.data);
        assert.deepEqual([data.name, data.display, data.start_url, data.scope], ['Lunafer', 'standalone', './', './']);
        assert.ok(data.icons.some((i) => i.sizes === '256x256' && i.type === 'image/png'));
        const { installabilityErrors } = await client.send('Page.getInstallabilityErrors');
        assert.deepEqual(installabilityErrors, [], JSON.stringify(installabilityErrors));
        assert.deepEqual(problems, []);
    },
);

test(
    'offline: once loaded, a reload with the host gone and no network starts the window',
    { timeout: 60_000 },
    async () => {
        const { server, page, problems } = await firstVisit();
        await server.close();
        await page.setOfflineMode(true);
        const failed = [];
        page.on('requestfailed', (r) => failed.push(r.url()));
        await page.reload({ waitUntil: 'load' });
        try {
            await shown(page);
        } catch (e) {
            await saveShot(page, 'offline');
            throw e;
        }
        await controlled(page);
        assert.deepEqual(failed, []);
        assert.deepEqual(problems, []);
    },
);

test(
    'what the app asks its host for: after the first visit the whole site once more, then at each start service-worker.js alone',
    { timeout: 60_000 },
    async () => {
        const { server, page, problems } = await firstVisit();
        const asked = (file) => server.requests.filter((p) => p === `/${file}`).length;
        assert.deepEqual(
            FILES.filter((f) => asked(f) === 0),
            [],
            'the worker keeps every file, so it downloads those the page did not need',
        );
        assert.equal(asked('lunafer-core.wasm'), 2, 'the program is downloaded twice, by the page and by its worker');

        const before = server.requests.length;
        const checked = server.requested('/service-worker.js');
        await page.reload({ waitUntil: 'load' });
        await shown(page);
        await controlled(page);
        await checked;
        assert.deepEqual(server.requests.slice(before), ['/service-worker.js'], 'a start asks whether there is a new version');
        assert.deepEqual(problems, []);
    },
);

test(
    "an update: taken whole on the user's word, never mixed; a version with a file not as listed is not taken",
    { timeout: 90_000 },
    async () => {
        const { dir, server, page, problems } = await firstVisit();
        const v1 = hashesOf(dir);
        await page.reload({ waitUntil: 'load' });
        await controlled(page);
        assert.deepEqual(await servedHashes(page), v1);

        // A new build on the host: installed beside the one in use, offered, and not yet taken.
        newVersion(dir, 'version 2');
        const v2 = hashesOf(dir);
        await page.evaluate(() =>
            navigator.serviceWorker
                .getRegistration()
                .then((r) => r.update())
                .then(() => true),
        );
        const offer = '.update-offer button[data-action="take-new-version"]';
        await page.waitForSelector(offer, { visible: true, timeout: 20_000 });
        await page.reload({ waitUntil: 'load' });
        await shown(page);
        assert.deepEqual(await servedHashes(page), v1, "until it is taken, every file is the old version's");
        await page.waitForSelector(offer, { visible: true, timeout: 20_000 });

        // Taken: the page starts again, all of it the new version.
        await Promise.all([page.waitForNavigation({ waitUntil: 'load', timeout: 20_000 }), page.click(offer)]);
        await shown(page);
        await controlled(page);
        assert.deepEqual(await servedHashes(page), v2, "every file is the new version's");
        assert.ok((await page.content()).includes('<!-- version 2 -->'));
        const cacheNames = await page.evaluate(() => caches.keys());
        assert.equal(cacheNames.length, 1, `the old version's cache is dropped: ${cacheNames}`);

        // A third build whose upload is half done (one file is not the one its worker lists): its
        // install fails, and nothing of it is used.
        newVersion(dir, 'version 3');
        fs.appendFileSync(path.join(dir, 'lunafer.css'), '/* a later upload */\n');
        const outcome = await page.evaluate(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            const installing = new Promise((resolve) =>
                registration.addEventListener('updatefound', () => resolve(registration.installing), { once: true }),
            );
            await registration.update().catch(() => {});
            const worker = await installing;
            await new Promise((resolve) => {
                const done = () => ['installed', 'activated', 'redundant'].includes(worker.state) && resolve();
                worker.addEventListener('statechange', done);
                done();
            });
            return { state: worker.state, waiting: registration.waiting !== null };
        });
        assert.deepEqual(outcome, { state: 'redundant', waiting: false });
        assert.deepEqual(await servedHashes(page), v2);
        assert.deepEqual(problems, []);
    },
);

// Two builds of the site on one host, each in a folder of its own (one origin, two scopes), and
// caches from before a cache was named by its scope.
test(
    'two sites on one origin keep their own offline copies: a worker drops only its own old caches',
    { timeout: 90_000 },
    async () => {
        const b = await browser();
        const root = fs.mkdtempSync(path.join(os.tmpdir(), 'lunafer-sites-'));
        for (const folder of ['a', 'b']) {
            fs.mkdirSync(path.join(root, folder));
            for (const file of [...FILES, 'service-worker.js']) {
                fs.copyFileSync(path.join(SITE, file), path.join(root, folder, file));
            }
        }
        newVersion(path.join(root, 'b'), 'site b');
        const server = await serveDirectory(root);
        cleanups.push(async () => {
            await server.close();
            fs.rmSync(root, { recursive: true, force: true });
        });
        const { page, problems } = await appPage(b);
        // A's and c's caches of an earlier build, as named before: the first holds only a's files.
        await page.goto(`${server.url}a/lunafer.svg`);
        await page.evaluate(async (base) => {
            for (const [name, files] of [
                ['lunafer-00000000000000aa', ['a/index.html', 'a/lunafer.css']],
                ['lunafer-00000000000000cc', ['c/index.html', 'c/lunafer.css']],
                ['lunafer-000000000000000c', ['a/index.html', 'a/c/index.html']],
            ]) {
                const cache = await caches.open(name);
                for (const file of files) {
                    await cache.put(new URL(file, base).href, new Response('old'));
                }
            }
        }, server.url);
        // Each site in turn, until its worker has taken over.
        for (const site of ['a/', 'b/']) {
            await page.goto(server.url + site, { waitUntil: 'load' });
            await shown(page);
            await activated(page);
        }
        await server.close();
        await page.setOfflineMode(true);
        const failed = [];
        page.on('requestfailed', (r) => failed.push(r.url()));
        for (const site of ['a/', 'b/']) {
            await page.goto(server.url + site, { waitUntil: 'load' }).catch((e) => failed.push(`${site}: ${e.message}`));
            try {
                await shown(page);
            } catch (e) {
                await saveShot(page, `offline-${site.slice(0, 1)}`);
                throw new Error(`${site} does not start offline: ${e.message}`);
            }
            await controlled(page);
        }
        assert.ok((await page.content()).includes('<!-- site b -->'), "b's own build");
        assert.deepEqual(failed, []);
        const kept = await page.evaluate(() => caches.keys());
        assert.ok(!kept.includes('lunafer-00000000000000aa'), `a's old cache is dropped: ${kept}`);
        assert.ok(kept.includes('lunafer-00000000000000cc'), `c's old cache is kept: ${kept}`);
        assert.ok(kept.includes('lunafer-000000000000000c'), `a cache that holds c's files too is kept: ${kept}`);
        assert.deepEqual(problems, []);
    },
);

test(
    'framed by another site, the page refuses to run; scripts/serve-web forbids framing outright',
    { timeout: 60_000 },
    async () => {
        const b = await browser();
        const { server } = await servedCopy();
        const outer = fs.mkdtempSync(path.join(os.tmpdir(), 'lunafer-framer-'));
        fs.writeFileSync(
            path.join(outer, 'index.html'),
            `<!doctype html><title>another site</title><iframe src="${server.url}" width="900" height="600"></iframe>`,
        );
        const framer = await serveDirectory(outer);
        cleanups.push(async () => {
            await framer.close();
            fs.rmSync(outer, { recursive: true, force: true });
        });
        const page = await b.newPage();
        await page.evaluateOnNewDocument(MODEL);
        await page.evaluateOnNewDocument(FAKE);
        await page.goto(framer.url, { waitUntil: 'load' });
        const frame = page.frames().find((f) => f.url() === server.url);
        assert.ok(frame, 'the site is in the frame');
        await frame.waitForSelector('.framed[role="alert"]', { timeout: 10_000 });
        const inFrame = await frame.evaluate(() => ({
            text: document.querySelector('.framed').textContent,
            link: document.querySelector('.framed a').href,
            window: document.querySelector('main.window') !== null,
            asked: window.__fakeHid.log('getDevices').length,
            buttons: document.querySelectorAll('button').length,
        }));
        assert.match(inFrame.text, /does not run inside another page/);
        assert.equal(inFrame.link, server.url);
        assert.deepEqual(
            [inFrame.window, inFrame.asked, inFrame.buttons],
            [false, 0, 0],
            'no window, no dongle asked for, nothing to click',
        );

        // Where the server can say so, it does: the browser will not frame the page at all.
        const served = spawn(path.join(REPO, 'scripts', 'serve-web'), ['--port', '0', '--site', SITE], {
            stdio: ['ignore', 'pipe', 'inherit'],
        });
        cleanups.push(() => served.kill());
        const address = await new Promise((resolve, reject) => {
            // The server listens on 127.0.0.1 only, and Node.js 18's fetch tries only the first
            // address of "localhost" (::1 on Debian), where a browser tries both.
            served.stdout.once('data', (line) =>
                resolve(String(line).match(/http:\/\/\S+/)[0].replace('//localhost:', '//127.0.0.1:')),
            );
            served.once('exit', (code) => reject(new Error(`scripts/serve-web ended with ${code}`)));
        });
        const headers = (await fetch(address)).headers;
        assert.match(headers.get('content-security-policy'), /frame-ancestors 'none'/);
        assert.equal(
            (await fetch(`${address}lunafer.webmanifest`)).headers.get('content-type'),
            'application/manifest+json',
        );
    },
);
