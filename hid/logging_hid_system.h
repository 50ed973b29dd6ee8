#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "hid/hid_system.h"

namespace lunafer {

// Writes what passes through a HID system as debug lines of lunafer.hid: each listing, each path
// in it and whether it is the dongle's pairing interface, each open and why it failed, and every
// report written and read, in hex. Calls go through unchanged; nothing is formatted while the
// category's debug lines are off. Open devices are numbered ("[2]") so that the lines of several
// dongles can be told apart.
class LoggingHidSystem final : public HidSystem {
public:
    explicit LoggingHidSystem(HidSystem& inner) : inner_(inner), opened_(std::make_shared<std::atomic<int>>(0)) {}
    // Another system's calls (a station's replayed turn), its devices numbered on with `numbering`'s.
    LoggingHidSystem(HidSystem& inner, const LoggingHidSystem& numbering) : inner_(inner), opened_(numbering.opened_) {}

    std::optional<std::vector<std::string>> ListInterfacePaths() override;
    OpenResult Open(const std::string& path) override;

private:
    HidSystem& inner_;
    std::shared_ptr<std::atomic<int>> opened_;  // shared by the systems numbered together
};

// How a debug line names an open failure.
const char* OpenErrorText(OpenError error);

}  // namespace lunafer
