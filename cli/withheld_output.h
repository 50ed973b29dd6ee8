#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "cli/console.h"
#include "cli/station/log_file.h"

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

// The station's log: no record of a replay's turn reaches it once the replay has departed.
class WithheldLog final : public LogFile {
public:
    WithheldLog(LogFile& inner, std::function<bool()> withheld) : inner_(inner), withheld_(std::move(withheld)) {}

    std::optional<std::string> AppendIfEmpty(std::string_view header) override { return inner_.AppendIfEmpty(header); }
    std::optional<std::string> Append(std::string_view record) override {
        return withheld_() ? std::nullopt : inner_.Append(record);
    }

private:
    LogFile& inner_;
    std::function<bool()> withheld_;
};

}  // namespace lunafer::cli
