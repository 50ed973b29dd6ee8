#pragma once

#include <QWidget>
#include <functional>

class QDialog;
class QToolButton;

namespace lunafer::qt {

// Whether a window here draws its own caption. Under Wayland a client's decorations are its own,
// and Qt's offer a maximise button that the fixed dialog does not have (they cannot be told which
// buttons to draw); elsewhere the window manager draws the frame.
bool DrawsOwnCaption();

// The caption a window draws itself where DrawsOwnCaption: the icon, the title, and the buttons
// the window has under X11, minimise and close (a box: close only). Dragging it moves the window
// (the compositor does, as a user expects); a right click is the window's own, as anywhere in it.
// The buttons take no focus, as a window manager's do not: the dialog's tab order stays the
// template's. It lies along the window's top, `inset` pixels in from its edges, as wide as the
// window is.
class CaptionBar final : public QWidget {
public:
    struct Actions {
        std::function<void()> minimise;  // none: no minimise button
        std::function<void()> close;
    };

    CaptionBar(QWidget* window, Actions actions, int inset = 0);

    QToolButton* minimiseButton() const { return minimise_; }
    QToolButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* AddButton(int standardPixmap, const QString& name, const std::function<void()>& action);
    void FitWindow();

    Actions actions_;
    int inset_;
    QToolButton* minimise_ = nullptr;
    QToolButton* close_ = nullptr;
};

// A box (the About box, a message box) where DrawsOwnCaption: no decorations of Qt's, which would
// offer a maximise button, but a caption of its own with the title and close, the one button a box
// asks an X11 manager for, and an edge, which the compositor draws none of (PaintBoxEdge, from the
// box's paintEvent). Returns how far below its top the box's contents begin; 0 elsewhere.
int GiveBoxOwnCaption(QDialog* box);
void PaintBoxEdge(QWidget* box);

}  // namespace lunafer::qt
