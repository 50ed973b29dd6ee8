#pragma once

#include <string_view>

namespace lunafer::cli {

// Where results and messages go. Texts are passed on as they are, without a newline added.
class Console {
public:
    virtual ~Console() = default;
    virtual void Out(std::string_view text) = 0;  // results
    virtual void Err(std::string_view text) = 0;  // messages for the person at the terminal
    // True when results go to a terminal, where a line may be rewritten in place.
    virtual bool IsTerminal() const = 0;
};

}  // namespace lunafer::cli
