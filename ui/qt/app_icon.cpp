#include "ui/qt/app_icon.h"

static void InitIconResources() {
    Q_INIT_RESOURCE(lunafer_icons);
}

namespace lunafer::qt {

QIcon AppIcon() {
    InitIconResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/lunafer/icons/%1/lunafer.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace lunafer::qt
