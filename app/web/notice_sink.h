#pragma once

#include <string>

#include "app/web/page_imports.h"
#include "diag/log.h"

namespace lunafer::web {

// The core's warnings on the page: each a notice in the page bar (a recording that could not be
// written, a replayed wait held to its bound). The page has no --verbose: debug lines stay off,
// and the window's own reach the console through its window host.
class NoticeSink final : public diag::Sink {
public:
    bool Enabled(diag::Category /*category*/, diag::Level level) const override {
        return level == diag::Level::Warning;
    }
    void Write(diag::Category /*category*/, diag::Level level, std::string_view line) override {
        if (level == diag::Level::Warning) {
            lunafer_page_notice(std::string(line).c_str());
        }
    }
};

}  // namespace lunafer::web
