#include "ui/qt/accessible_static_text.h"

#include "ui/control_descriptions.h"
#include "ui/qt/static_text.h"
#include "ui/qt/utf8_text.h"

namespace lunafer::qt {
namespace {

// The main window's control a text is, as a property of its widget; none: a text of its own.
constexpr char kSpokenControlProperty[] = "lunaferSpokenControl";

bool IsRule(const QString& text) {
    return !text.isEmpty() && text.count(u'-') == text.size();
}

QAccessibleInterface* StaticTextFactory(const QString& className, QObject* object) {
    if (className == QLatin1StringView(StaticText::staticMetaObject.className())) {
        return new AccessibleStaticText(static_cast<StaticText*>(object));
    }
    return nullptr;
}

}  // namespace

AccessibleStaticText::AccessibleStaticText(StaticText* text) : QAccessibleWidget(text, QAccessible::StaticText) {}

StaticText* AccessibleStaticText::staticText() const {
    return static_cast<StaticText*>(widget());
}

QAccessible::Role AccessibleStaticText::role() const {
    return IsRule(staticText()->text()) ? QAccessible::Separator : QAccessible::StaticText;
}

QString AccessibleStaticText::text(QAccessible::Text kind) const {
    const StaticText* text = staticText();
    switch (kind) {
        case QAccessible::Name: {
            if (!text->accessibleName().isEmpty()) {
                return text->accessibleName();
            }
            if (IsRule(text->text())) {
                return {};
            }
            const QVariant control = text->property(kSpokenControlProperty);
            if (!control.isValid()) {
                return text->text();
            }
            return FromUtf8(SpokenText(control.toInt(), text->text().toStdString()));
        }
        case QAccessible::Description:
            return text->accessibleDescription();
        default:
            return QAccessibleWidget::text(kind);
    }
}

QList<QPair<QAccessibleInterface*, QAccessible::Relation>> AccessibleStaticText::relations(
    QAccessible::Relation match) const {
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> found = QAccessibleWidget::relations(match);
    // Each pair names the other object and what it is to this one: the caption is this text's
    // Label (AT-SPI: labelled-by); the texts a caption names are Labelled by it (label-for).
    const StaticText* text = staticText();
    if ((match & QAccessible::Label) && text->caption() != nullptr) {
        if (QAccessibleInterface* caption = QAccessible::queryAccessibleInterface(text->caption())) {
            found.append({caption, QAccessible::Label});
        }
    }
    if (match & QAccessible::Labelled) {
        for (StaticText* named : text->captionFor()) {
            if (QAccessibleInterface* target = QAccessible::queryAccessibleInterface(named)) {
                found.append({target, QAccessible::Labelled});
            }
        }
    }
    return found;
}

void SetSpokenControl(StaticText* text, int controlId) {
    text->setProperty(kSpokenControlProperty, controlId);
}

void InstallStaticTextAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(StaticTextFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace lunafer::qt
