#pragma once

#include <QWidget>
#include <functional>

class QToolButton;

namespace lunafer::qt {

// Whether a window here draws its own caption. Under Wayland a client's decorations are its own,
// and Qt's offer a maximise button that the fixed dialog does not have (they cannot be told which
// buttons to draw); elsewhere the window manager draws the frame.
bool DrawsOwnCaption();

// The caption a window draws itself where DrawsOwnCaption: the icon, the title, and the buttons
// the window has under X11, minimise and close. Dragging it moves the window (the compositor
// does, as a user expects); a right click is the window's own, as anywhere in it. The buttons take
// no focus, as a window manager's do not: the dialog's tab order stays the template's.
class CaptionBar final : public QWidget {
public:
    struct Actions {
        std::function<void()> minimise;
        std::function<void()> close;
    };

    CaptionBar(QWidget* window, Actions actions);

    QToolButton* minimiseButton() const { return minimise_; }
    QToolButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    QToolButton* AddButton(int standardPixmap, const QString& name, const std::function<void()>& action);

    Actions actions_;
    QToolButton* minimise_ = nullptr;
    QToolButton* close_ = nullptr;
};

}  // namespace lunafer::qt
