#pragma once

#include <cstdint>

// The page around the window (app/web/page.js) as the WebAssembly side calls it
// (app/web/library_page.js).
extern "C" {

// Which HID system the window runs on now: 0 WebHID, 1 the virtual dongle, 2 a replay.
void lunafer_page_mode(int mode);
// Whether the virtual dongle is plugged in (the menu offers the other state).
void lunafer_page_virtual_dongle(int plugged);
// A line in the page's notice area (announced politely).
void lunafer_page_notice(const char* text);
// Writes the file the user gave with `token` to `path` in the program's file system and its name
// into `name` (UTF-8, cut to fit): 1. When the page refused the file (too large, unreadable), its
// name and, into `refusal`, the rest of a sentence that begins with the name: 2. 0 when there is
// no such file.
inline constexpr int PAGE_FILE_TAKEN = 1;
inline constexpr int PAGE_FILE_REFUSED = 2;
int lunafer_page_take_file(int token, const char* path, char* name, int nameCapacity, char* refusal,
                           int refusalCapacity);
// Offers the file at `path` of the program's file system as a download.
void lunafer_page_download(const char* path);
}
