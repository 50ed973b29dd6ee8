#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace lunafer::qt {

// Where a window opens, as the dialog framework places its dialogs: the whole frame (decorations
// included) centred over a rectangle, then moved inside the work area where it would stick out.
// Returns the top-left corner of the client area.
QPoint CentredClientPosition(QSize client, QMargins frame, const QRect& over, const QRect& workArea);

// When `window` is first shown, centres its frame over `owner`'s frame if the owner is shown, else over
// the work area of the owner's screen (or of its own, without an owner). It is placed before it is
// mapped, with the window manager's frame extents where the manager tells them beforehand; where it
// does not, the window is moved once more when it is first exposed and its frame is known.
void CentreWhenShown(QWidget* window, QWidget* owner);

}  // namespace lunafer::qt
