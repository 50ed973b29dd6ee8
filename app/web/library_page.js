// The WebAssembly side's imports for the page around the window (app/web/page_imports.h), over
// the page's PageShell (Module.lunafer.page).
mergeInto(LibraryManager.library, {
    lunafer_page_mode: function (mode) {
        Module['lunafer']['page'].setMode(mode);
    },

    lunafer_page_virtual_dongle: function (plugged) {
        Module['lunafer']['page'].setVirtualDonglePlugged(plugged !== 0);
    },

    lunafer_page_notice: function (text) {
        Module['lunafer']['page'].notice(UTF8ToString(text));
    },

    lunafer_page_take_file__deps: ['$FS'],
    lunafer_page_take_file: function (token, path, name, nameCapacity, refusal, refusalCapacity) {
        const file = Module['lunafer']['page'].takeFile(token);
        if (!file) {
            return 0;
        }
        stringToUTF8(file.name, name, nameCapacity);
        if (file.refusal !== undefined) {
            stringToUTF8(file.refusal, refusal, refusalCapacity);
            return 2;
        }
        FS.writeFile(UTF8ToString(path), file.bytes);
        return 1;
    },

    lunafer_page_download__deps: ['$FS'],
    lunafer_page_download: function (path) {
        Module['lunafer']['page'].download(FS.readFile(UTF8ToString(path)));
    },
});
