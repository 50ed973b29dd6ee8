#include "ui/qt/device_text.h"

#include "text/device_text.h"

namespace lunafer::qt {

QString DecodeDeviceText(std::string_view bytes) {
    // Character by character: QString::fromUcs4 would drop a leading byte-order mark.
    QString text;
    for (const char32_t c : lunafer::DecodeDeviceText(bytes)) {
        if (QChar::requiresSurrogates(c)) {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        } else {
            text.append(QChar(static_cast<char16_t>(c)));
        }
    }
    return text;
}

}  // namespace lunafer::qt
