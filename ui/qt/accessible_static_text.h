#pragma once

#include <QAccessibleWidget>

namespace lunafer::qt {

class StaticText;

// A static text as the platform's accessibility interface (AT-SPI) shows it: the static-text role,
// named by its current text, its accessible description, and the label relations between a text
// and the caption beside it. A text of the main window's (SetSpokenControl) is named as every
// window speaks it: "dongle: Pairing...", "dongle PAR_1: 01-02-03-04-05" (SpokenText), so that it
// stands alone and a change announces its party. A line of dashes only is a separator, with no name.
class AccessibleStaticText final : public QAccessibleWidget {
public:
    explicit AccessibleStaticText(StaticText* text);

    QAccessible::Role role() const override;
    QString text(QAccessible::Text kind) const override;
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override;

private:
    StaticText* staticText() const;
};

// Makes every StaticText show itself as an AccessibleStaticText; once per process.
void InstallStaticTextAccessibility();

// Names `text` as the main window's control `controlId` is spoken (ui/control_descriptions.h).
void SetSpokenControl(StaticText* text, int controlId);

}  // namespace lunafer::qt
