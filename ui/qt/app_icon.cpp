#include "ui/qt/app_icon.h"

#include <QImageReader>
#include <QPixmap>

static void InitIconResources() {
    Q_INIT_RESOURCE(lunafer_icons);
}

namespace lunafer::qt {

QIcon AppIcon() {
    InitIconResources();
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Read as the PNG it is: a reader left to find the format asks every image-format plugin
        // first, which loads them all at start.
        QImageReader reader(QStringLiteral(":/lunafer/icons/%1/lunafer.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImageReader(&reader));
    }
    return icon;
}

}  // namespace lunafer::qt
