#include "ui/qt/about_box.h"

#include <QLabel>
#include <QPushButton>

#include "ui/dialog_template.h"
#include "ui/qt/app_icon.h"
#include "ui/qt/caption_bar.h"
#include "ui/qt/dialog_units.h"
#include "ui/qt/fonts.h"
#include "ui/qt/light_palette.h"
#include "ui/qt/placement.h"
#include "ui/qt/static_text.h"
#include "ui/qt/utf8_text.h"

namespace lunafer::qt {

AboutBox::AboutBox(QWidget* owner) : QDialog(owner) {
    const DialogTemplate& tmpl = AboutBoxTemplate();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(FromUtf8(tmpl.caption));
    setFont(DialogFont());
    setPalette(LightDialogPalette());
    const BaseUnits units = MeasureBaseUnits(font());
    const int top = GiveBoxOwnCaption(this);  // the template's client area lies below it

    int index = 0;
    for (const ControlTemplate& control : tmpl.controls) {
        const QRect rect =
            DialogUnitsToPixels(units, control.x, control.y, control.width, control.height).translated(0, top);
        QWidget* widget = nullptr;
        switch (control.kind) {
            case ControlKind::Icon: {
                // An icon control takes the size of a large icon, whatever the template says.
                auto* icon = new QLabel(this);
                icon->setPixmap(AppIcon().pixmap(32, 32));
                icon->setGeometry(QRect(rect.topLeft(), QSize(32, 32)));
                widget = icon;
                break;
            }
            case ControlKind::DefPushButton:
            case ControlKind::PushButton: {
                auto* button = new QPushButton(FromUtf8(control.text), this);
                button->setDefault(control.kind == ControlKind::DefPushButton);
                connect(button, &QPushButton::clicked, this, &QDialog::accept);
                button->setGeometry(rect);
                widget = button;
                break;
            }
            case ControlKind::LeftText:
            case ControlKind::CentredText: {
                const Qt::Alignment align = control.kind == ControlKind::CentredText ? Qt::AlignHCenter : Qt::AlignLeft;
                widget = new StaticText(FromUtf8(control.text), align, {}, this);
                widget->setGeometry(rect);
                break;
            }
        }
        widget->setObjectName(QStringLiteral("about%1").arg(++index));
    }
    setFixedSize(DialogUnitsToPixels(units, 0, 0, tmpl.width, tmpl.height).size() + QSize(0, top));
    CentreWhenShown(this, owner);
}

void AboutBox::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    PaintBoxEdge(this);
}

}  // namespace lunafer::qt
