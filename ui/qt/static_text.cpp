#include "ui/qt/static_text.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QPainter>
#include <utility>

#include "ui/qt/accessible_static_text.h"

namespace lunafer::qt {

StaticText::StaticText(const QString& text, Qt::Alignment alignment, ColourRule rule, QWidget* parent)
    : QWidget(parent), text_(text), alignment_(alignment), rule_(std::move(rule)) {
    InstallStaticTextAccessibility();
}

void StaticText::setText(const QString& text) {
    const bool changed = text != text_;
    // The dialog sets the deciding field before the text, so the colour asked for now is the one
    // the repaint would take; a poll that changes neither paints nothing.
    if (changed || !paintedColour_.isValid() || textColour() != paintedColour_) {
        update();
    }
    text_ = text;
    if (changed) {
        // A screen reader hears the new text (only a new one): it is the name the text is known by.
        QAccessibleEvent nameChanged(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nameChanged);
    }
    emit textSet(text);
}

QColor StaticText::textColour() const {
    if (rule_) {
        if (const std::optional<QColor> colour = rule_()) {
            return *colour;
        }
    }
    return palette().color(QPalette::WindowText);
}

void StaticText::setCaption(StaticText* caption) {
    caption_ = caption;
    if (caption != nullptr) {
        caption->captionFor_.append(this);
    }
}

QList<StaticText*> StaticText::captionFor() const {
    QList<StaticText*> texts;
    for (const QPointer<StaticText>& text : captionFor_) {
        if (text) {
            texts.append(text);
        }
    }
    return texts;
}

void StaticText::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    paintedColour_ = textColour();
    painter.setPen(paintedColour_);
    painter.setFont(font());
    // One line on the baseline of the control's own font: a glyph taken from a fallback face (the
    // full-width colon) must not push the line down and cut it off.
    const QFontMetrics metrics(font());
    const int x = alignment_ & Qt::AlignHCenter ? (width() - metrics.horizontalAdvance(text_)) / 2 : 0;
    painter.drawText(QPoint(x, metrics.ascent()), text_);
}

}  // namespace lunafer::qt
