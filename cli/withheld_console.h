#pragma once

#include <functional>
#include <string_view>

#include "cli/console.h"

// A replay that has departed from its recording answers nothing more: what the program would say
// after that (the failure the departure caused, the station's summary, the records of the turns
// it stopped) is not what the recording holds, and is withheld (the station's records too:
// WithheldRecords). The program then says where the replay was left (stack::HidStack::End).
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

}  // namespace lunafer::cli
