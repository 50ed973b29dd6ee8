#pragma once

#include <QAccessibleWidget>

namespace lunafer::qt {

class StaticText;

// A static text as the platform's accessibility interface (AT-SPI) shows it: the static-text role
// with its current text as its name, its accessible description, and the label relations between
// a text and the caption beside it. A line of dashes only is a separator, with no name.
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

}  // namespace lunafer::qt
