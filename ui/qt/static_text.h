#pragma once

#include <QColor>
#include <QWidget>
#include <functional>
#include <optional>

namespace lunafer::qt {

// A static text control: one line, clipped at its edges (a centred line on both sides). Its text colour is asked for
// each time it paints, as a window system asks a dialog's control-colour handler; none keeps the palette's text colour.
class StaticText final : public QWidget {
public:
    using ColourRule = std::function<std::optional<QColor>()>;

    StaticText(const QString& text, Qt::Alignment alignment, ColourRule rule, QWidget* parent);

    QString text() const { return text_; }
    void setText(const QString& text);
    // The colour the next paint uses.
    QColor textColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    Qt::Alignment alignment_;
    ColourRule rule_;
};

}  // namespace lunafer::qt
