#pragma once

#include <QString>
#include <string_view>

namespace lunafer::qt {

// The program's own UTF-8 texts (ui/texts.h, the templates, debug lines) as Qt strings.
inline QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace lunafer::qt
