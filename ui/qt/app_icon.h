#pragma once

#include <QIcon>

namespace lunafer::qt {

// The program's icon (icon 128's artwork) at every size it ships in.
QIcon AppIcon();

}  // namespace lunafer::qt
