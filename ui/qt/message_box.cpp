#include "ui/qt/message_box.h"

#include "ui/qt/caption_bar.h"
#include "ui/qt/placement.h"

namespace lunafer::qt {
namespace {

// Qt's box, with the edge of a box that draws its own caption.
class Box final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        QMessageBox::paintEvent(event);
        PaintBoxEdge(this);
    }
};

}  // namespace

void RunMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text, QWidget* owner) {
    Box box(icon, caption, text, QMessageBox::Ok, owner);
    // Qt's default reads a text that might be HTML as HTML.
    box.setTextFormat(Qt::PlainText);
    if (const int top = GiveBoxOwnCaption(&box); top > 0) {
        box.setContentsMargins(1, top, 1, 1);  // its layout lies below the caption, within the edge
    }
    CentreWhenShown(&box, owner);
    box.exec();
}

}  // namespace lunafer::qt
