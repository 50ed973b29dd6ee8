#pragma once

#include <QMargins>
#include <optional>

class QWindow;

namespace lunafer::qt {

// The frame that the window manager puts around `window`, known before the window is mapped, or none
// when it cannot be known yet. On X11 the manager is asked (_NET_REQUEST_FRAME_EXTENTS) where it says
// it answers, and its answer awaited at most `boundMs`; no manager, or one that does not answer,
// gives none. Other platforms give the frame they know now.
std::optional<QMargins> FrameExtentsBeforeMapping(QWindow* window, int boundMs);

}  // namespace lunafer::qt
