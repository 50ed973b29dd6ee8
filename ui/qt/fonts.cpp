#include "ui/qt/fonts.h"

#include <QStringList>

#include "ui/qt/utf8_text.h"

namespace lunafer::qt {

QFont DialogFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Shell Dlg 2"), QStringLiteral("Tahoma"),
                      QStringLiteral("Microsoft Sans Serif"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(9);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

QFont MakePointFont(const PointFont& pointFont) {
    QFont font;
    font.setFamilies({FromUtf8(pointFont.face), QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("Source Han Sans SC"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Droid Sans Fallback")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(pointFont.tenthsOfPoint / 10.0);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

}  // namespace lunafer::qt
