#include "hid/logging_hid_system.h"

#include <algorithm>
#include <span>

#include "diag/log.h"
#include "diag/report_line.h"
#include "hid/device_path.h"
#include "hid/dongle_exchange.h"

namespace lunafer {
namespace {

using diag::Category;

class LoggingHidDevice final : public HidDevice {
public:
    LoggingHidDevice(std::unique_ptr<HidDevice> inner, int number)
        : inner_(std::move(inner)), tag_("[" + std::to_string(number) + "] ") {}
    ~LoggingHidDevice() override {
        diag::Debug(Category::Hid, [&] { return tag_ + "closed"; });
    }

    bool Write(const HidReport& report, int timeoutMs) override {
        const bool written = inner_->Write(report, timeoutMs);
        diag::Debug(Category::Hid, [&] {
            return tag_ + diag::ReportLine(diag::Direction::Written, report) +
                   (written ? "" : " (failed or not done within " + std::to_string(timeoutMs) + " ms)");
        });
        return written;
    }

    ReadOutcome Read(HidReport& buffer, int timeoutMs) override {
        const ReadOutcome outcome = inner_->Read(buffer, timeoutMs);
        diag::Debug(Category::Hid, [&] {
            switch (outcome.status) {
                case ReadStatus::Completed:
                    return tag_ + diag::ReportLine(diag::Direction::Read,
                                                   std::span(buffer).first(static_cast<std::size_t>(
                                                       std::clamp(outcome.count, 0, int(HID_REPORT_SIZE)))));
                case ReadStatus::TimedOut:
                    return tag_ + "<- nothing within " + std::to_string(timeoutMs) + " ms";
                case ReadStatus::Failed:
                    break;
            }
            return tag_ + "<- the read failed";
        });
        return outcome;
    }

    std::int64_t NowMs() const override { return inner_->NowMs(); }

private:
    std::unique_ptr<HidDevice> inner_;
    const std::string tag_;
};

}  // namespace

const char* OpenErrorText(OpenError error) {
    switch (error) {
        case OpenError::None:
            return "no error";
        case OpenError::NotFound:
            return "not found (it went away)";
        case OpenError::PermissionDenied:
            return "permission denied";
        case OpenError::Busy:
            return "busy (another program holds it)";
        case OpenError::Other:
            break;
    }
    return "another error";
}

std::optional<std::vector<std::string>> LoggingHidSystem::ListInterfacePaths() {
    std::optional<std::vector<std::string>> paths = inner_.ListInterfacePaths();
    if (!diag::DebugOn(Category::Hid)) {
        return paths;
    }
    if (!paths) {
        diag::Write(Category::Hid, diag::Level::Debug, "listing: the HID interfaces could not be listed");
        return paths;
    }
    diag::Write(Category::Hid, diag::Level::Debug, "listing: " + std::to_string(paths->size()) + " HID interfaces");
    const std::string ids = std::string("vid ") + WANTED_VID + ", pid " + WANTED_PID;
    for (const std::string& path : *paths) {
        const char* verdict = ": skipped, another device (not ";
        if (MatchDevicePath(path, WANTED_VID, WANTED_PID)) {
            verdict = ": the dongle's pairing interface (mi_02 of ";
        } else if (MatchDevicePath(path + "&mi_02", WANTED_VID, WANTED_PID)) {
            verdict = ": skipped, not the pairing interface mi_02 (of ";  // the dongle's ids, another interface
        }
        diag::Write(Category::Hid, diag::Level::Debug, "listing: " + path + verdict + ids + ")");
    }
    return paths;
}

OpenResult LoggingHidSystem::Open(const std::string& path) {
    OpenResult result = inner_.Open(path);
    if (!result.device) {
        diag::Debug(Category::Hid, [&] { return "open " + path + ": failed, " + OpenErrorText(result.error); });
        return result;
    }
    const int number = ++*opened_;
    diag::Debug(Category::Hid, [&] { return "open " + path + ": opened as [" + std::to_string(number) + "]"; });
    result.device = std::make_unique<LoggingHidDevice>(std::move(result.device), number);
    return result;
}

}  // namespace lunafer
