#include "ui/qt/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "ui/qt/frame_extents.h"

namespace lunafer::qt {

QPoint CentredClientPosition(QSize client, QMargins frame, const QRect& over, const QRect& workArea) {
    const QSize outer = client.grownBy(frame);
    // Centred with the same rounding as a centre is taken (QRect::center), then kept inside.
    int x = over.x() + (over.width() - outer.width()) / 2;
    int y = over.y() + (over.height() - outer.height()) / 2;
    x = std::max(std::min(x, workArea.x() + workArea.width() - outer.width()), workArea.x());
    y = std::max(std::min(y, workArea.y() + workArea.height() - outer.height()), workArea.y());
    return {x + frame.left(), y + frame.top()};
}

namespace {

// How long the window manager is given to tell its frame before a window is mapped.
constexpr int FRAME_EXTENTS_BOUND_MS = 1000;

// Places a top-level widget as its native window is shown: after the widget has taken its size in
// its own show handling, before the window manager maps it.
class CentredPlacement final : public QObject {
public:
    CentredPlacement(QWidget* window, QWidget* owner) : QObject(window), window_(window), owner_(owner) {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show && native_ == nullptr) {
            // The native window exists once the widget shows; its own Show comes after the widget's.
            native_ = window_->windowHandle();
            if (native_ != nullptr) {
                native_->installEventFilter(this);
            }
        } else if (watched == native_ && event->type() == QEvent::Show && !placed_) {
            placed_ = true;
            known_ = FrameExtentsBeforeMapping(native_, FRAME_EXTENTS_BOUND_MS);
            Place(known_.value_or(QMargins()));
        } else if (watched == native_ && event->type() == QEvent::Expose && placed_ && !checked_ &&
                   native_->isExposed()) {
            checked_ = true;
            native_->removeEventFilter(this);
            // A frame that could not be known before: placed again, once, now that it is.
            if (!known_ && native_->frameMargins() != QMargins()) {
                Place(native_->frameMargins());
            }
        }
        return false;
    }

private:
    void Place(const QMargins& frame) {
        QScreen* screen = (owner_ != nullptr ? owner_->screen() : window_->screen());
        if (screen == nullptr) {
            return;
        }
        const QRect workArea = screen->availableGeometry();
        const QRect over = owner_ != nullptr && owner_->isVisible() ? owner_->frameGeometry() : workArea;
        window_->setGeometry(QRect(CentredClientPosition(window_->size(), frame, over, workArea), window_->size()));
    }

    QWidget* window_;
    QPointer<QWidget> owner_;
    QPointer<QWindow> native_;
    bool placed_ = false;
    bool checked_ = false;
    std::optional<QMargins> known_;
};

}  // namespace

void CentreWhenShown(QWidget* window, QWidget* owner) {
    new CentredPlacement(window, owner);
}

}  // namespace lunafer::qt
