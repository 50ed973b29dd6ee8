// The program's start. Both scripts load beside the page's parsing (async): this one starts the
// WebAssembly's compile (index.html preloads the file) off the main thread as soon as it runs (the
// page is not rendered before it has: index.html marks it render-blocking), and the program
// starts once the page is parsed and styled, the loader (lunafer-core.js) has run and the module
// is compiled, with no script waiting on another's turn.
const PROGRAM_WASM = 'lunafer-core.wasm';
const PROGRAM_LOADER = 'lf-core'; // the loader's script element
const programModule = compileProgram();

function compileProgram() {
    const bytes = () =>
        fetch(PROGRAM_WASM, { credentials: 'same-origin' }).then((response) => {
            if (!response.ok) {
                throw new Error(`${PROGRAM_WASM}: ${response.status} ${response.statusText}`);
            }
            return response;
        });
    const streamed =
        typeof WebAssembly.compileStreaming === 'function'
            ? WebAssembly.compileStreaming(bytes())
            : Promise.reject(new Error('no streaming compile'));
    // A host that sends the file with another type than application/wasm: compiled from its bytes.
    const compiled = streamed.catch(() =>
        bytes()
            .then((response) => response.arrayBuffer())
            .then((buffer) => WebAssembly.compile(buffer)),
    );
    compiled.catch(() => {}); // said by the program's start, which waits for it
    return compiled;
}

// Runs `then` once the page is parsed (at once if it is already).
function whenParsed(then) {
    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', then, { once: true });
    } else {
        then();
    }
}

// Resolves once the loader has defined createLunaferCore; rejects if it could not be loaded.
function programLoader() {
    const ready = () => typeof createLunaferCore === 'function';
    return new Promise((resolve, reject) => {
        if (ready()) {
            resolve();
            return;
        }
        const failed = () => reject(new Error('lunafer-core.js could not be loaded'));
        document.addEventListener(
            'load',
            (e) => e.target?.id === PROGRAM_LOADER && (ready() ? resolve() : failed()),
            true,
        );
        document.addEventListener('error', (e) => e.target?.id === PROGRAM_LOADER && failed(), true);
        // Past the page's load, every script has loaded or failed.
        window.addEventListener('load', () => (ready() ? resolve() : failed()));
    });
}

// Resolves once the page's style sheet applies (an async script may run before it has come): the
// window is placed by the dialog font it names.
function styled() {
    const link = document.querySelector('link[rel="stylesheet"]');
    if (!link || link.sheet) {
        return Promise.resolve();
    }
    return new Promise((resolve) => {
        link.addEventListener('load', resolve, { once: true });
        link.addEventListener('error', resolve, { once: true });
    });
}

// Starts the program with `moduleArgs` (emscripten's Module) on the module compiled since this
// script ran; `stopped(what)` hears of a module that could not be compiled or instantiated.
// `prepare()` runs once the page is styled, while the module may still be compiling. The loader's
// own start waits for the module too: run before, its main-thread work held up the module's
// download, whose every step waits for the main thread.
function startProgram(moduleArgs, stopped, prepare) {
    const compiled = programModule.catch(() => {}); // a failure is said when the loader asks for it
    return Promise.all([styled().then(prepare), programLoader(), compiled]).then(() =>
        createLunaferCore({
            ...moduleArgs,
            instantiateWasm: (imports, ready) => {
                programModule
                    .then((module) =>
                        WebAssembly.instantiate(module, imports).then((instance) => ready(instance, module)),
                    )
                    .catch((e) => stopped(e?.message ?? e));
                return {};
            },
        }),
    );
}
