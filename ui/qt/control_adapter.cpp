#include "ui/qt/control_adapter.h"

#include "ui/qt/device_text.h"

namespace lunafer::qt {

void ControlAdapter::SetWindowText(std::string_view utf8) {
    setText_(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

void ControlAdapter::SetDeviceText(std::string_view bytes) {
    setText_(DecodeDeviceText(bytes));
}

}  // namespace lunafer::qt
