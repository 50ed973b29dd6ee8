#include "ui/qt/message_box.h"

#include "ui/qt/placement.h"

namespace lunafer::qt {

void RunMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* owner) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
    // Qt's default reads a text that might be HTML as HTML.
    box.setTextFormat(Qt::PlainText);
    CentreWhenShown(&box, owner);
    box.exec();
}

}  // namespace lunafer::qt
