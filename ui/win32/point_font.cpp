/*
 * Turns a size in tenths of a point and a UTF-8 face name into a GDI font, which the caller must
 * delete.
 */
#include "ui/win32/point_font.h"

#include <string>

#include "hid/win32/wide_text.h"

namespace lunafer::win32 {

HFONT CreatePointFont(int tenthsOfPoint, std::string_view faceUtf8) {
    HDC screen = GetDC(nullptr);
    const int logPixelsY = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }

    LOGFONTW font{};
    // At 96 pixels per inch, 120 tenths give 96 * 120 / 720 = 16, stored as -16.
    font.lfHeight = PointFontHeight(tenthsOfPoint, logPixelsY);
    font.lfCharSet = DEFAULT_CHARSET;
    const std::wstring face = Utf8ToWide(faceUtf8);
    face.copy(font.lfFaceName, LF_FACESIZE - 1);  // the record is zeroed, so the name ends
    return CreateFontIndirectW(&font);
}

}  // namespace lunafer::win32
