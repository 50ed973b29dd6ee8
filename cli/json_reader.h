#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lunafer::cli {

// A value of a flat JSON object: the station's records and its spool lines hold nothing deeper.
struct JsonValue {
    enum class Kind { Null, Text, Number, Bool };
    Kind kind = Kind::Null;
    std::string text;  // a text decoded to UTF-8; a number or a bool as it was written
};

using JsonMembers = std::vector<std::pair<std::string, JsonValue>>;

// Reads one JSON object whose values are texts, numbers, true, false or null (no object or array
// inside), with blanks around its parts; none for anything else, an escape of a lone surrogate
// included. What JsonObject writes reads back the same.
std::optional<JsonMembers> ReadFlatJsonObject(std::string_view text);

// The member named `key`, or null when the object has none.
const JsonValue* FindMember(const JsonMembers& members, std::string_view key);

}  // namespace lunafer::cli
