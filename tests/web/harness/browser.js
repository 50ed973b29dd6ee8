// Headless Chromium for the tests, and the site served as a plain static host would serve it.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
export const INSECURE_HOST = 'lunafer.test';

// The flags keep a headless run quiet and offline: nothing is fetched besides the page.
const FLAGS = [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-default-apps',
    '--disable-extensions',
    '--mute-audio',
    // CI containers give /dev/shm a few MB, too little for Chromium's shared memory.
    '--disable-dev-shm-usage',
    // A name for this machine that is not localhost, so that a page can be loaded where it is not
    // a secure context (INSECURE_HOST); it resolves here and nowhere else.
    `--host-resolver-rules=MAP ${INSECURE_HOST} 127.0.0.1`,
];

export async function launchBrowser(extraArgs = []) {
    const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'lunafer-chromium-'));
    const browser = await puppeteer.launch({
        executablePath: CHROMIUM,
        headless: true,
        pipe: true,
        userDataDir,
        args: [...FLAGS, ...extraArgs],
        defaultViewport: { width: 1000, height: 760 },
    });
    const close = browser.close.bind(browser);
    browser.close = async () => {
        await close();
        fs.rmSync(userDataDir, { recursive: true, force: true, maxRetries: 5 });
    };
    return browser;
}

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.mjs': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.css': 'text/css; charset=utf-8',
    '.svg': 'image/svg+xml',
    '.png': 'image/png',
    '.ico': 'image/x-icon',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.txt': 'text/plain; charset=utf-8',
};

// What static hosts send compressed.
const COMPRESSED = new Set(['.html', '.js', '.mjs', '.wasm', '.css', '.svg', '.json', '.webmanifest', '.txt']);

// Serves `root` on localhost (a secure context) with content types only: no header of the site's
// own, so the page must carry its policy itself, as on any static host. `requests` lists every path
// asked for, and `requested(path)` is a promise of the next request for it. With `gzip`, text and WebAssembly go gzipped to a browser that takes it, as static
// hosts send them.
export async function serveDirectory(root, { gzip = false } = {}) {
    const requests = [];
    const awaited = new Set(); // {path, resolve}
    const gzipped = new Map(); // file -> its gzip, made once
    const server = http.createServer((req, res) => {
        const url = new URL(req.url, 'http://localhost');
        requests.push(url.pathname);
        for (const wait of awaited) {
            if (wait.path === url.pathname) {
                awaited.delete(wait);
                wait.resolve();
            }
        }
        let file = path.join(root, decodeURIComponent(url.pathname));
        if (!file.startsWith(root)) {
            res.writeHead(403).end();
            return;
        }
        if (file.endsWith('/')) {
            file = path.join(file, 'index.html');
        }
        fs.readFile(file, (err, body) => {
            if (err) {
                res.writeHead(404, { 'content-type': 'text/plain' }).end('not found');
                return;
            }
            const type = TYPES[path.extname(file)] ?? 'application/octet-stream';
            const headers = { 'content-type': type, 'cache-control': 'no-store' };
            if (gzip && COMPRESSED.has(path.extname(file)) && /\bgzip\b/.test(req.headers['accept-encoding'] ?? '')) {
                if (!gzipped.has(file)) {
                    gzipped.set(file, zlib.gzipSync(body, { level: 9 }));
                }
                headers['content-encoding'] = 'gzip';
                headers.vary = 'accept-encoding';
                body = gzipped.get(file);
            }
            res.writeHead(200, headers).end(body);
        });
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    return {
        url: `http://localhost:${server.address().port}/`,
        // The same site where the browser does not call the page secure (plain http, not localhost).
        insecureUrl: `http://${INSECURE_HOST}:${server.address().port}/`,
        requests,
        requested: (pathname) => new Promise((resolve) => awaited.add({ path: pathname, resolve })),
        close: () => new Promise((resolve) => server.close(resolve)),
    };
}
