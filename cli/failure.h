#pragma once

#include <string>
#include <utility>
#include <variant>

#include "cli/exit_codes.h"

namespace lunafer::cli {

// A failure the user can act on: what happened and what to do, and the exit code it ends with.
struct Failure {
    ExitCode code = ExitCode::DeviceError;
    std::string message;
};

// A value or the failure that prevented it.
template <typename T>
class Result {
public:
    Result(T value) : content_(std::move(value)) {}            // NOLINT: implicit, like a return value
    Result(Failure failure) : content_(std::move(failure)) {}  // NOLINT

    bool ok() const { return std::holds_alternative<T>(content_); }
    T& value() { return std::get<T>(content_); }
    const T& value() const { return std::get<T>(content_); }
    const Failure& failure() const { return std::get<Failure>(content_); }

private:
    std::variant<T, Failure> content_;
};

}  // namespace lunafer::cli
