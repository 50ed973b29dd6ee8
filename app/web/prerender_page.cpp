// Writes the page's index.html at build time: the hand-written page with the main window's
// controls put in, from template 102 (ui/web/window_markup.h). Run under node:
//   lunafer_prerender PAGE-TEMPLATE OUTPUT
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ui/dialog_template.h"
#include "ui/web/window_markup.h"

namespace {

// Where the controls go: the one comment of this text in the page's template.
constexpr std::string_view kMarker = "<!-- lunafer: the window's controls -->";

int Fail(const std::string& message) {
    std::fprintf(stderr, "lunafer_prerender: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return Fail("usage: lunafer_prerender PAGE-TEMPLATE OUTPUT");
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        return Fail(std::string("cannot read ") + argv[1]);
    }
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = page.find(kMarker);
    if (at == std::string::npos || page.find(kMarker, at + 1) != std::string::npos) {
        return Fail(std::string(argv[1]) + " must hold the marker " + std::string(kMarker) + " once");
    }
    page.replace(at, kMarker.size(), lunafer::web::ClientMarkup(lunafer::MainDialogTemplate()));
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << page;
    out.close();
    if (!out) {
        return Fail(std::string("cannot write ") + argv[2]);
    }
    return 0;
}
