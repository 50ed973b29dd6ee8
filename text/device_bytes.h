#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace lunafer {

// A text as the dongle sent it: 8-bit bytes in no known encoding. It becomes text (UTF-8) only
// through a rule that decodes it (text/device_text.h), once; nothing reads it as characters
// before, and nothing decodes the text again after.
class DeviceBytes {
public:
    DeviceBytes() = default;
    explicit DeviceBytes(std::string bytes) : bytes_(std::move(bytes)) {}

    std::string_view view() const { return bytes_; }
    bool empty() const { return bytes_.empty(); }

    friend bool operator==(const DeviceBytes&, const DeviceBytes&) = default;
    friend bool operator==(const DeviceBytes& bytes, std::string_view other) { return bytes.bytes_ == other; }

private:
    std::string bytes_;
};

}  // namespace lunafer
