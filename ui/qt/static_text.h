#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace lunafer::qt {

// A static text control: one line, clipped at its edges (a centred line on both sides). Its text colour is asked for
// each time it paints, as a window system asks a dialog's control-colour handler; none keeps the palette's text colour.
// Screen readers see it as a static text with its current text (see accessible_static_text.h), and hear each change.
class StaticText final : public QWidget {
    Q_OBJECT  // its own class name, so that its accessibility factory is asked before Qt's for QWidget

        public : using ColourRule = std::function<std::optional<QColor>()>;

    StaticText(const QString& text, Qt::Alignment alignment, ColourRule rule, QWidget* parent);

    QString text() const { return text_; }
    // Repaints when the text, or the colour it would be painted in now, differs from what was last
    // painted (the colour may change under the same text); a screen reader hears a new text only.
    void setText(const QString& text);
    // The colour the next paint uses.
    QColor textColour() const;

    // The label beside this text that names it; the label learns that it names this text.
    void setCaption(StaticText* caption);
    StaticText* caption() const { return caption_; }
    QList<StaticText*> captionFor() const;

signals:
    // Every text set, new or the same: what the dialog showed, for whoever follows the window.
    void textSet(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor paintedColour_;  // the colour of the last paint; none before the first
    Qt::Alignment alignment_;
    ColourRule rule_;
    QPointer<StaticText> caption_;
    QList<QPointer<StaticText>> captionFor_;
};

}  // namespace lunafer::qt
