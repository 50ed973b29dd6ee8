#include "hid/web/web_hid_device.h"

#include <emscripten.h>

#include "hid/web/webhid_imports.h"

namespace lunafer::web {
namespace {

constexpr int kGone = -1;
constexpr int kTimedOut = -2;

}  // namespace

WebHidDevice::~WebHidDevice() {
    lunafer_hid_close(handle_);
}

bool WebHidDevice::Write(const HidReport& report, int timeoutMs) {
    return lunafer_hid_write(handle_, report.data(), timeoutMs) == 1;
}

ReadOutcome WebHidDevice::Read(HidReport& buffer, int timeoutMs) {
    // The bridge copies into a report of our own, so a read never lands in the caller's buffer
    // after it has returned.
    HidReport received{};
    const int result = lunafer_hid_read(handle_, received.data(), timeoutMs);
    if (result == kTimedOut) {
        return {ReadStatus::TimedOut, 0};
    }
    if (result == kGone || result < 0 || result > static_cast<int>(HID_REPORT_SIZE)) {
        return {ReadStatus::Failed, 0};
    }
    std::copy(received.begin(), received.begin() + result, buffer.begin());
    return {ReadStatus::Completed, result};
}

std::int64_t WebHidDevice::NowMs() const {
    return static_cast<std::int64_t>(emscripten_get_now());
}

}  // namespace lunafer::web
