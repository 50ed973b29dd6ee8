#pragma once

#include <memory>
#include <string>

#include "hid/forwarding_hid.h"
#include "hid/record/recording_writer.h"

namespace lunafer::record {

// A HID system that passes every call through to `inner` and records those that concern the
// dongle's vendor interface, as the path rule with `wantedVid`/`wantedPid` picks it: the listing
// keeps only the paths it matches, and other interfaces are opened unrecorded, so a keyboard's
// reports never reach the file. With a `stream` other than 0 every line it writes says so: in a
// recording of several dongles, one such system per dongle's turn shares the writer.
class RecordingHidSystem final : public ForwardingHidSystem {
public:
    RecordingHidSystem(HidSystem& inner, RecordingWriter& writer, std::string wantedVid, std::string wantedPid,
                       std::uint32_t stream = 0);

    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    OpenResult Open(const std::string& path) override;

private:
    bool IsDongle(const std::string& path) const;

    RecordingWriter& writer_;
    std::string wantedVid_;
    std::string wantedPid_;
    std::uint32_t stream_;
};

}  // namespace lunafer::record
