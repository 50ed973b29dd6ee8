#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/console.h"
#include "cli/station/record_sink.h"

// A replay that has departed from its recording answers nothing more: what the program would say
// after that (the failure the departure caused, the station's summary, the records of the turns
// it stopped) is not what the recording holds, and is withheld. The program then says where the
// replay was left (stack::HidStack::End).
namespace lunafer::cli {

class WithheldConsole final : public Console {
public:
    WithheldConsole(Console& inner, std::function<bool()> withheld) : inner_(inner), withheld_(std::move(withheld)) {}

    void Out(std::string_view text) override {
        if (!withheld_()) {
            inner_.Out(text);
        }
    }
    void Err(std::string_view text) override {
        if (!withheld_()) {
            inner_.Err(text);
        }
    }
    bool IsTerminal() const override { return inner_.IsTerminal(); }

private:
    Console& inner_;
    std::function<bool()> withheld_;
};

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
