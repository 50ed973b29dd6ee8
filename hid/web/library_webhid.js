// The WebAssembly side's imports for the HID ports (hid/web/webhid_imports.h), over the page's
// WebHidBridge (Module.lunafer.hid). The async ones suspend the program with Asyncify.
mergeInto(LibraryManager.library, {
    lunafer_hid_activate: function (active) {
        Module['lunafer']['hid'].activate(active !== 0);
    },

    lunafer_hid_list: function (words, capacity) {
        return Asyncify.handleAsync(async function () {
            const listing = await Module['lunafer']['hid'].listing(capacity);
            if (listing === null) {
                return -1;
            }
            HEAP32.set(listing, words >> 2);
            return listing.length;
        });
    },

    lunafer_hid_dongles: function (numbers, count) {
        Module['lunafer']['hid'].markDongles(Array.from(HEAPU32.subarray(numbers >> 2, (numbers >> 2) + count)));
    },

    lunafer_hid_open: function (number) {
        return Asyncify.handleAsync(function () {
            return Module['lunafer']['hid'].open(number >>> 0);
        });
    },

    lunafer_hid_close: function (handle) {
        Module['lunafer']['hid'].close(handle);
    },

    lunafer_hid_write: function (handle, report, timeoutMs) {
        const bytes = HEAPU8.slice(report, report + 64);
        return Asyncify.handleAsync(async function () {
            return (await Module['lunafer']['hid'].write(handle, bytes, timeoutMs)) ? 1 : 0;
        });
    },

    lunafer_hid_read: function (handle, buffer, timeoutMs) {
        return Asyncify.handleAsync(async function () {
            const result = await Module['lunafer']['hid'].read(handle, timeoutMs);
            if (typeof result === 'number') {
                return result;
            }
            HEAPU8.set(result, buffer);
            return result.length;
        });
    },
});
