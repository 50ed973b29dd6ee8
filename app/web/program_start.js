// The program's start, after the window's first frame: the style sheet places the window, and
// nothing of the program is needed to draw its frame and labels, so the page draws them first and
// starts the program then. index.html preloads the loader (lunafer-core.js) and the WebAssembly,
// so that they come over the network beside the page; once the first frame is drawn this script
// starts the WebAssembly's compile off the main thread, runs the loader and starts the program
// once the page is styled, the loader has run and the module is compiled, with no script waiting
// on another's turn.
const PROGRAM_WASM = 'lunafer-core.wasm';
const PROGRAM_LOADER = 'lunafer-core.js';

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

// Runs `then` once the page is parsed and its first frame drawn: in the task after that frame, or
// at once where a frame has been drawn already (the document timeline has a time from the first
// frame on) or where the page is hidden and draws none.
function afterFirstFrame(then) {
    let done = false;
    const once = () => {
        if (!done) {
            done = true;
            then();
        }
    };
    const whenParsed = () => {
        if (document.hidden || document.timeline?.currentTime > 0) {
            once();
            return;
        }
        requestAnimationFrame(() => setTimeout(once, 0));
        document.addEventListener('visibilitychange', () => document.hidden && once(), { once: true });
    };
    if (document.readyState === 'loading') {
        document.addEventListener('DOMContentLoaded', whenParsed, { once: true });
    } else {
        whenParsed();
    }
}

// Runs the loader; resolves once it has defined createLunaferCore, rejects if it could not be loaded.
function runProgramLoader() {
    return new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = PROGRAM_LOADER;
        script.addEventListener('load', () =>
            typeof createLunaferCore === 'function' ? resolve() : reject(new Error(`${PROGRAM_LOADER} defined no program`)),
        );
        script.addEventListener('error', () => reject(new Error(`${PROGRAM_LOADER} could not be loaded`)));
        document.head.append(script);
    });
}

// Resolves once the page's style sheet applies (an async script may run before it has come): the
// window's places come from the dialog font it names.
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

// Starts the program with `moduleArgs` (emscripten's Module); `stopped(what)` hears of a module
// that could not be compiled or instantiated. `prepare()` runs once the page is styled, while the
// module may still be compiling. The loader's own start waits for the module: run before, its
// main-thread work held up the module's download, whose every step waits for the main thread.
function startProgram(moduleArgs, stopped, prepare) {
    const programModule = compileProgram();
    const compiled = programModule.catch(() => {}); // a failure is said when the loader asks for it
    return Promise.all([styled().then(prepare), runProgramLoader(), compiled]).then(() =>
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
