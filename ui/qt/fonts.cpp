#include "ui/qt/fonts.h"

#include <QStringList>

#include "ui/qt/utf8_text.h"

namespace lunafer::qt {
namespace {

// Installed Chinese sans faces, the likeliest first; fonts-wqy-microhei is the package's.
QStringList ChineseFaces() {
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
            QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
            QStringLiteral("Droid Sans Fallback")};
}

}  // namespace

QFont DialogFont() {
    QFont font;
    // The Chinese faces last, for the glyphs the Latin faces lack ("：", "确定"): the same face as the
    // status line's, as a Chinese system links one face to the dialog font, and loaded only once.
    font.setFamilies(QStringList{QStringLiteral("MS Shell Dlg 2"), QStringLiteral("Tahoma"),
                                 QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans"),
                                 QStringLiteral("Liberation Sans")} +
                     ChineseFaces());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QFont MakePointFont(const PointFont& pointFont) {
    QFont font;
    font.setFamilies(QStringList{FromUtf8(pointFont.face)} + ChineseFaces());
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointFont.tenthsOfPoint / 10.0);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

}  // namespace lunafer::qt
