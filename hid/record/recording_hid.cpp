/*
 * Passes HID calls on to a wrapped system and, for matching paths, appends an event about them to
 * a shared writer. Open gets a device number from the writer and gives it to the device wrapper,
 * whose write and read events carry it, so an opening is recorded before the calls made on that
 * device. Both classes hold the writer by reference, so it must outlive them.
 */
#include "hid/record/recording_hid.h"

#include <algorithm>

#include "hid/device_path.h"

namespace lunafer::record {
namespace {

// One open dongle interface whose writes and reads are recorded.
class RecordingHidDevice final : public ForwardingHidDevice {
public:
    RecordingHidDevice(std::unique_ptr<HidDevice> inner, RecordingWriter& writer, std::uint32_t number,
                       std::uint32_t stream)
        : ForwardingHidDevice(std::move(inner)), writer_(writer), number_(number), stream_(stream) {}

    bool Write(const HidReport& report, int timeoutMs) override {
        const std::int64_t start = writer_.NowUs();
        const bool ok = ForwardingHidDevice::Write(report, timeoutMs);
        // The end time becomes the event's offset and the difference its wait: a call from 1000 to
        // 3500 us is stored at 3500 with 2500 waited.
        const std::int64_t end = writer_.NowUs();
        writer_.Append(end, stream_, Written{number_, timeoutMs, end - start, ok, report});
        return ok;
    }

    ReadOutcome Read(HidReport& buffer, int timeoutMs) override {
        const std::int64_t start = writer_.NowUs();
        const ReadOutcome outcome = ForwardingHidDevice::Read(buffer, timeoutMs);
        const std::int64_t end = writer_.NowUs();
        ReadDone done{number_, timeoutMs, end - start, outcome, {}};
        // A read that did not complete keeps a zero report and a count of 0, the one form
        // ParseReadDone accepts for it. The clamp bounds the copy, while the caller still gets the
        // count unchanged.
        if (outcome.status == ReadStatus::Completed) {
            done.outcome.count = std::clamp(outcome.count, 0, static_cast<int>(HID_REPORT_SIZE));
            std::copy_n(buffer.begin(), done.outcome.count, done.report.begin());
        } else {
            done.outcome.count = 0;
        }
        writer_.Append(end, stream_, done);
        return outcome;
    }

private:
    RecordingWriter& writer_;
    std::uint32_t number_;
    std::uint32_t stream_;
};

}  // namespace

RecordingHidSystem::RecordingHidSystem(HidSystem& inner, RecordingWriter& writer, std::string wantedVid,
                                       std::string wantedPid, std::uint32_t stream)
    : ForwardingHidSystem(inner),
      writer_(writer),
      wantedVid_(std::move(wantedVid)),
      wantedPid_(std::move(wantedPid)),
      stream_(stream) {}

bool RecordingHidSystem::IsDongle(const std::string& path) const {
    return MatchDevicePath(path, wantedVid_, wantedPid_);
}

std::optional<std::vector<std::string>> RecordingHidSystem::ListInterfacePaths() {
    std::optional<std::vector<std::string>> paths = ForwardingHidSystem::ListInterfacePaths();
    Listing listing;
    if (paths) {
        // An empty list says that the listing worked without a match; paths left unset say that it
        // failed.
        listing.paths.emplace();
        for (const std::string& path : *paths) {
            // The parser enforces the same limits. They trim the recorded list alone; the caller
            // gets the full one.
            if (IsDongle(path) && listing.paths->size() < MAX_LISTED_PATHS && path.size() <= MAX_PATH_LENGTH) {
                listing.paths->push_back(path);
            }
        }
    }
    writer_.Append(writer_.NowUs(), stream_, std::move(listing));
    return paths;
}

OpenResult RecordingHidSystem::Open(const std::string& path) {
    if (!IsDongle(path) || path.size() > MAX_PATH_LENGTH) {
        return ForwardingHidSystem::Open(path);
    }
    OpenResult opened = ForwardingHidSystem::Open(path);
    OpenError error = opened.device ? OpenError::None : opened.error;
    if (!opened.device && error == OpenError::None) {
        error = OpenError::Other;  // a failure that gave no reason
    }
    // A failed opening takes a number too, as the reader counts every O: line.
    const std::uint32_t number = writer_.AppendOpening(stream_, path, error);
    if (opened.device) {
        opened.device = std::make_unique<RecordingHidDevice>(std::move(opened.device), writer_, number, stream_);
    }
    return opened;
}

}  // namespace lunafer::record
