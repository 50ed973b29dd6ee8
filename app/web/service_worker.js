// Lunafer's service worker: the whole site kept in one cache per build and scope, so that the page
// starts with no network and never from two builds at once, and builds in two folders of one host
// keep theirs. The site's build writes the version and the files, each with its SHA-256
// (app/web/write_service_worker.cmake).
//   - Installing fetches every file past the HTTP cache and checks each against its hash; a file
//     that fails (the host half-way through a new upload, say) fails the whole install, and the
//     version in use stays.
//   - A new version waits until no page of the old one is open (the next start), or until a page
//     asks for it on the user's word ('take-new-version'); then it takes over and drops the old
//     caches of its scope, and no other.
//   - Every request for a file of the site is answered from the version in use; others go on to
//     the network.
const VERSION = /* @VERSION@ */ 'unbuilt';
const FILES = [
    /* @FILES@ */
];
const SCOPE = self.registration.scope;
const CACHE_PREFIX = 'lunafer-';
// Neither the version nor a URL has a space: the name splits at its first one.
const CACHE = `${CACHE_PREFIX}${VERSION} ${SCOPE}`;
// How a cache was named before it had its scope: by the version alone.
const UNSCOPED_CACHE = /^lunafer-[0-9a-f]{16}$/;
const START_PAGE = 'index.html';

function hex(buffer) {
    return [...new Uint8Array(buffer)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

async function fetchChecked({ url, sha256 }) {
    const response = await fetch(new Request(url, { cache: 'no-store', credentials: 'same-origin' }));
    if (!response.ok) {
        throw new Error(`${url}: ${response.status} ${response.statusText}`);
    }
    const bytes = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', bytes)) !== sha256) {
        throw new Error(`${url} is not the file of version ${VERSION}`);
    }
    return response;
}

self.addEventListener('install', (event) => {
    event.waitUntil(
        (async () => {
            const responses = await Promise.all(FILES.map(fetchChecked));
            // Stored only once every file has come and matched.
            const cache = await caches.open(CACHE);
            await Promise.all(
                FILES.map((file, i) => cache.put(new URL(file.url, self.registration.scope).href, responses[i])),
            );
        })(),
    );
});

// Another build's cache of this scope. One named by its version alone is this scope's if it holds
// this scope's files and nothing else (the site is one folder).
async function isOldCacheHere(name) {
    if (name === CACHE || !name.startsWith(CACHE_PREFIX)) {
        return false;
    }
    if (!UNSCOPED_CACHE.test(name)) {
        return name.slice(name.indexOf(' ') + 1) === SCOPE;
    }
    const urls = (await (await caches.open(name)).keys()).map((request) => request.url);
    return urls.length > 0 && urls.every((url) => url.startsWith(SCOPE) && !url.slice(SCOPE.length).includes('/'));
}

self.addEventListener('activate', (event) => {
    event.waitUntil(
        (async () => {
            for (const name of await caches.keys()) {
                if (await isOldCacheHere(name)) {
                    await caches.delete(name);
                }
            }
        })(),
    );
});

self.addEventListener('message', (event) => {
    if (event.data?.type === 'take-new-version') {
        self.skipWaiting();
    }
});

// The site's file a request asks for, as the cache holds it: a navigation within the scope is the
// start page; null for anything else.
function siteFile(request) {
    const url = new URL(request.url);
    const scope = new URL(self.registration.scope);
    if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) {
        return null;
    }
    const path = url.pathname.slice(scope.pathname.length);
    if (request.mode === 'navigate' && (path === '' || path === START_PAGE)) {
        return new URL(START_PAGE, scope).href;
    }
    return FILES.some((f) => f.url === path) ? new URL(path, scope).href : null;
}

self.addEventListener('fetch', (event) => {
    if (event.request.method !== 'GET') {
        return;
    }
    const file = siteFile(event.request);
    if (file === null) {
        return;
    }
    event.respondWith(
        caches
            .open(CACHE)
            .then((cache) => cache.match(file))
            .then((cached) => cached ?? fetch(event.request)),
    );
});
