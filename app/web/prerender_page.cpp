// Writes the page's index.html and style sheet at build time: the hand-written page with the main
// window's controls put in, and the hand-written style sheet with their rectangles in dialog units,
// both from template 102 (ui/web/window_markup.h). Run under node:
//   lunafer_prerender PAGE-TEMPLATE PAGE STYLE-TEMPLATE STYLE
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ui/dialog_template.h"
#include "ui/web/window_markup.h"

namespace {

// Where the controls go: the one comment of this text in the page's template.
constexpr std::string_view kPageMarker = "<!-- lunafer: the window's controls -->";
// Where their rectangles go: the one comment of this text in the style sheet's template.
constexpr std::string_view kStyleMarker = "/* lunafer: the window's rectangles */";

int Fail(const std::string& message) {
    std::fprintf(stderr, "lunafer_prerender: %s\n", message.c_str());
    return 1;
}

// Copies `from` to `to` with `text` in place of `marker`, which it must hold once.
int WriteWith(const char* from, std::string_view marker, const std::string& text, const char* to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        return Fail(std::string("cannot read ") + from);
    }
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = page.find(marker);
    if (at == std::string::npos || page.find(marker, at + 1) != std::string::npos) {
        return Fail(std::string(from) + " must hold the marker " + std::string(marker) + " once");
    }
    page.replace(at, marker.size(), text);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out) {
        return Fail(std::string("cannot write ") + to);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        return Fail("usage: lunafer_prerender PAGE-TEMPLATE PAGE STYLE-TEMPLATE STYLE");
    }
    const lunafer::DialogTemplate& dialog = lunafer::MainDialogTemplate();
    if (const int failed = WriteWith(argv[1], kPageMarker, lunafer::web::ClientMarkup(dialog), argv[2])) {
        return failed;
    }
    return WriteWith(argv[3], kStyleMarker, lunafer::web::ClientStyle(dialog), argv[4]);
}
