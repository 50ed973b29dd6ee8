#pragma once

#include <cstdint>

// The page's window (ui/web/window_view.js) and event queue (ui/web/event_queue.js) as the
// WebAssembly side calls them (ui/web/library_window.js). Texts are UTF-8 unless said otherwise.
extern "C" {

// Async: suspends the program until the queue holds an event; writes its type, a and b.
void lunafer_next_event(std::int32_t* words);
void lunafer_post_event(std::int32_t type, std::int32_t a, std::int32_t b, int delayMs);
// Ends a window's life in the page: its timers stop and its queued window events are dropped.
void lunafer_drop_window_events(void);

// The dialog font's measures in CSS pixels: the width of "A".."Z" "a".."z" and the line height.
void lunafer_view_measure_font(std::int32_t* lettersWidthAndHeight);
// Makes the page's window a new one, hidden until lunafer_view_show: the controls of the page's
// markup (ui/web/window_markup.h) back to the template's texts, no dialog menu entries, the client
// area's size; shows the caption in the title bar and as the page's title.
void lunafer_view_reset(const char* caption, int width, int height);
// Places the control of template index `index` (a label is widened to its text).
void lunafer_view_place(int index, int x, int y, int width, int height);
// Shows the window, once its start-up has run.
void lunafer_view_show(void);
// A control's text and its text colour (0x00BBGGRR, or -1 for the dialog's own) with the same
// hue's colours for more contrast on the window's grey and on a dark theme; `spoken`, what a
// screen reader is told of an announced text when it changes (null: nothing).
void lunafer_view_set_text(int id, const char* text, int colour, int onLight, int onDark, const char* spoken);
// The same with the text as code points, for the dongle's own text decoded by the device-text rule.
void lunafer_view_set_code_points(int id, const std::uint32_t* codePoints, int count, int colour, int onLight,
                                  int onDark);
void lunafer_view_hide(int id);
void lunafer_view_set_font(int id, const char* face, int tenthsOfPoint);

void lunafer_view_menu_separator(void);
void lunafer_view_menu_item(unsigned commandId, const char* text);

// Opens a modal box and returns its number; the queue gets BoxClosed with it when it closes.
int lunafer_view_open_box(const char* text, const char* caption, int icon);
void lunafer_view_about_begin(const char* caption, int width, int height);
void lunafer_view_about_control(int kind, const char* text, int x, int y, int width, int height);
int lunafer_view_about_open(void);

void lunafer_view_set_timer(unsigned id, unsigned intervalMs);
void lunafer_view_kill_timer(unsigned id);
void lunafer_view_debug_line(const char* line);
}
