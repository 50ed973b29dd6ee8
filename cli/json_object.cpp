#include "cli/json_object.h"

#include "cli/escaped_text.h"

namespace lunafer::cli {

JsonObject& JsonObject::Member(std::string_view key, std::string_view json) {
    if (!body_.empty()) {
        body_.push_back(',');
    }
    body_.append(JsonString(key));
    body_.push_back(':');
    body_.append(json);
    return *this;
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view text) {
    return Member(key, JsonString(text));
}

JsonObject& JsonObject::Number(std::string_view key, std::int64_t value) {
    return Member(key, std::to_string(value));
}

JsonObject& JsonObject::Thousandths(std::string_view key, std::int64_t thousandths) {
    const char* sign = thousandths < 0 ? "-" : "";
    const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
    std::string fraction = std::to_string(magnitude % 1000);
    fraction.insert(0, 3 - fraction.size(), '0');
    return Member(key, sign + std::to_string(magnitude / 1000) + "." + fraction);
}

JsonObject& JsonObject::Bool(std::string_view key, bool value) {
    return Member(key, value ? "true" : "false");
}

JsonObject& JsonObject::Null(std::string_view key) {
    return Member(key, "null");
}

JsonObject& JsonObject::Object(std::string_view key, const JsonObject& value) {
    return Member(key, value.str());
}

JsonObject& JsonObject::Array(std::string_view key, const std::vector<JsonObject>& values) {
    std::string json = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i != 0) {
            json.push_back(',');
        }
        json.append(values[i].str());
    }
    json.push_back(']');
    return Member(key, json);
}

}  // namespace lunafer::cli
