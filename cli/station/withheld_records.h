#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/station/record_sink.h"

namespace lunafer::cli {

// The station's records (its log or database): no record of a replay's turn reaches them once the
// replay has departed.
class WithheldRecords final : public RecordSink {
public:
    WithheldRecords(RecordSink& inner, std::function<bool()> withheld)
        : inner_(inner), withheld_(std::move(withheld)) {}

    std::optional<std::string> Begin() override { return inner_.Begin(); }
    std::optional<std::string> Put(const StationRecord& record) override {
        return withheld_() ? std::nullopt : inner_.Put(record);
    }
    std::string Name() const override { return inner_.Name(); }
    std::string KeptLine(const StationRecord& record) override { return inner_.KeptLine(record); }
    std::optional<std::string> SpoolPath() const override { return inner_.SpoolPath(); }
    std::size_t Waiting() const override { return inner_.Waiting(); }
    std::vector<std::string> TakeNotices() override { return inner_.TakeNotices(); }
    void Finish() override { inner_.Finish(); }

private:
    RecordSink& inner_;
    std::function<bool()> withheld_;
};

}  // namespace lunafer::cli
