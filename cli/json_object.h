#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lunafer::cli {

// Builds one JSON object in the order its members are added. Texts (UTF-8) go through JsonString,
// so they come out escaped.
class JsonObject {
public:
    JsonObject& Text(std::string_view key, std::string_view text);
    JsonObject& Number(std::string_view key, std::int64_t value);
    // `thousandths` / 1000 with three decimals, e.g. seconds from milliseconds.
    JsonObject& Thousandths(std::string_view key, std::int64_t thousandths);
    JsonObject& Bool(std::string_view key, bool value);
    JsonObject& Null(std::string_view key);
    JsonObject& Object(std::string_view key, const JsonObject& value);
    JsonObject& Array(std::string_view key, const std::vector<JsonObject>& values);

    std::string str() const { return "{" + body_ + "}"; }

private:
    JsonObject& Member(std::string_view key, std::string_view json);

    std::string body_;
};

}  // namespace lunafer::cli
