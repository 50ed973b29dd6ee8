// The WebAssembly side's imports for the window and the event queue (ui/web/window_imports.h),
// over the page's WindowView (Module.lunafer.view) and EventQueue (Module.lunafer.events).
mergeInto(LibraryManager.library, {
    lunafer_next_event: function (words) {
        return Asyncify.handleAsync(async function () {
            const event = await Module['lunafer']['events'].next();
            HEAP32.set(event, words >> 2);
        });
    },

    lunafer_post_event: function (type, a, b, delayMs) {
        Module['lunafer']['events'].postLater(delayMs, type, a, b);
    },

    lunafer_drop_window_events: function () {
        Module['lunafer']['events'].dropWindowEvents();
    },

    lunafer_view_measure_font: function (out) {
        const measured = Module['lunafer']['view'].measureFont();
        HEAP32[out >> 2] = measured.lettersWidth;
        HEAP32[(out >> 2) + 1] = measured.height;
    },

    lunafer_view_reset: function (caption, width, height) {
        Module['lunafer']['view'].reset(UTF8ToString(caption), width, height);
    },

    lunafer_view_place: function (index, x, y, width, height) {
        Module['lunafer']['view'].place(index, x, y, width, height);
    },

    lunafer_view_show: function () {
        Module['lunafer']['view'].show();
    },

    lunafer_view_set_text: function (id, text, colour, onLight, onDark, spoken) {
        Module['lunafer']['view'].setText(id, UTF8ToString(text), colour, onLight, onDark, spoken ? UTF8ToString(spoken) : '');
    },

    lunafer_view_set_code_points: function (id, codePoints, count, colour, onLight, onDark) {
        let text = '';
        for (let i = 0; i < count; ++i) {
            text += String.fromCodePoint(HEAPU32[(codePoints >> 2) + i]);
        }
        Module['lunafer']['view'].setDeviceText(id, text, colour, onLight, onDark);
    },

    lunafer_view_hide: function (id) {
        Module['lunafer']['view'].hide(id);
    },

    lunafer_view_set_font: function (id, face, tenthsOfPoint) {
        Module['lunafer']['view'].setFont(id, UTF8ToString(face), tenthsOfPoint);
    },

    lunafer_view_menu_separator: function () {
        Module['lunafer']['view'].addMenuSeparator();
    },

    lunafer_view_menu_item: function (commandId, text) {
        Module['lunafer']['view'].addMenuItem(commandId >>> 0, UTF8ToString(text));
    },

    lunafer_view_open_box: function (text, caption, icon) {
        return Module['lunafer']['view'].openBox(UTF8ToString(text), UTF8ToString(caption), icon);
    },

    lunafer_view_about_begin: function (caption, width, height) {
        Module['lunafer']['view'].beginAbout(UTF8ToString(caption), width, height);
    },

    lunafer_view_about_control: function (kind, text, x, y, width, height) {
        Module['lunafer']['view'].addAboutControl({ kind: kind, text: UTF8ToString(text), x: x, y: y, width: width, height: height });
    },

    lunafer_view_about_open: function () {
        return Module['lunafer']['view'].openAbout();
    },

    lunafer_view_set_timer: function (id, intervalMs) {
        Module['lunafer']['events'].setTimer(id >>> 0, intervalMs >>> 0);
    },

    lunafer_view_kill_timer: function (id) {
        Module['lunafer']['events'].killTimer(id >>> 0);
    },

    lunafer_view_debug_line: function (line) {
        console.debug(UTF8ToString(line));
    },
});
