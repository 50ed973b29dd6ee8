#include "ui/qt/control_adapter.h"

#include "ui/qt/device_text.h"
#include "ui/qt/utf8_text.h"

namespace lunafer::qt {

void ControlAdapter::SetWindowText(std::string_view utf8) {
    setText_(FromUtf8(utf8));
}

void ControlAdapter::SetDeviceText(const DeviceBytes& bytes) {
    setText_(DecodeDeviceText(bytes.view()));
}

}  // namespace lunafer::qt
