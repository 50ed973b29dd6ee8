#pragma once

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "hid/sim/virtual_dongle.h"

namespace lunafer::testing {

// The virtual firmware on the far end of a pseudo-terminal that stands for a hidraw node (umockdev
// makes a node without contents one): takes the 64-byte reports the tool writes and writes its
// replies back, on its own thread until destroyed. `onReport` sees each report as it comes.
class PtyFirmware {
public:
    PtyFirmware(int fd, sim::FirmwareConfig config, std::function<void(const HidReport&)> onReport = {})
        : fd_(fd), firmware_(std::move(config)), onReport_(std::move(onReport)) {
        termios raw{};
        tcgetattr(fd_, &raw);
        cfmakeraw(&raw);  // every byte as it is: no echo, no line editing
        tcsetattr(fd_, TCSANOW, &raw);
        thread_ = std::thread([this] { Run(); });
    }
    ~PtyFirmware() {
        stop_ = true;
        thread_.join();
    }
    PtyFirmware(const PtyFirmware&) = delete;
    PtyFirmware& operator=(const PtyFirmware&) = delete;

private:
    void Run() {
        std::vector<std::uint8_t> pending;
        while (!stop_) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, 20) != 1 || (entry.revents & POLLIN) == 0) {
                continue;
            }
            std::uint8_t chunk[256];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got <= 0) {
                continue;
            }
            pending.insert(pending.end(), chunk, chunk + got);
            // A pseudo-terminal is a stream: the reports are cut out of it 64 bytes at a time.
            while (pending.size() >= HID_REPORT_SIZE) {
                HidReport report{};
                std::copy_n(pending.begin(), HID_REPORT_SIZE, report.begin());
                pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(HID_REPORT_SIZE));
                if (onReport_) {
                    onReport_(report);
                }
                firmware_.HandleOutputReport(report);
            }
            for (const auto& reply : firmware_.replies()) {
                if (::write(fd_, reply.bytes.data(), HID_REPORT_SIZE) != static_cast<ssize_t>(HID_REPORT_SIZE)) {
                    break;
                }
            }
            firmware_.replies().clear();
        }
    }

    int fd_;
    sim::VirtualDongle firmware_;
    std::function<void(const HidReport&)> onReport_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace lunafer::testing
