#include "ui/qt/static_text.h"

#include <QFontMetrics>
#include <QPainter>
#include <utility>

namespace lunafer::qt {

StaticText::StaticText(const QString& text, Qt::Alignment alignment, ColourRule rule, QWidget* parent)
    : QWidget(parent), text_(text), alignment_(alignment), rule_(std::move(rule)) {}

void StaticText::setText(const QString& text) {
    text_ = text;
    update();
}

QColor StaticText::textColour() const {
    if (rule_) {
        if (const std::optional<QColor> colour = rule_()) {
            return *colour;
        }
    }
    return palette().color(QPalette::WindowText);
}

void StaticText::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setPen(textColour());
    painter.setFont(font());
    // One line on the baseline of the control's own font: a glyph taken from a fallback face (the
    // full-width colon) must not push the line down and cut it off.
    const QFontMetrics metrics(font());
    const int x = alignment_ & Qt::AlignHCenter ? (width() - metrics.horizontalAdvance(text_)) / 2 : 0;
    painter.drawText(QPoint(x, metrics.ascent()), text_);
}

}  // namespace lunafer::qt
