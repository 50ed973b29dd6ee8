#include "protocol/hid_report.h"

namespace lunafer {

HidReport MakeOutputReport(std::uint8_t command, std::initializer_list<std::uint8_t> params) {
    HidReport report{};
    report[0] = HID_REPORT_ID;
    report[1] = command;
    std::size_t at = 2;
    for (std::uint8_t byte : params) {
        if (at >= report.size()) {
            break;
        }
        report[at++] = byte;
    }
    return report;
}

}  // namespace lunafer
