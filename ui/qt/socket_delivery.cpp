#include "ui/qt/socket_delivery.h"

namespace lunafer::qt {

SocketDelivery::SocketDelivery(DeviceEvents& events, int fd) {
    if (fd < 0) {
        return;  // no monitor: no events
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [&events] { events.Wait(0); });
}

}  // namespace lunafer::qt
