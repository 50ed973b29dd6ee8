#include "cli/json_reader.h"

#include <cstdint>

#include "text/hex_digit.h"
#include "text/utf8.h"

namespace lunafer::cli {
namespace {

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    std::optional<JsonMembers> Object() {
        JsonMembers members;
        Blanks();
        if (!Take('{')) {
            return std::nullopt;
        }
        Blanks();
        if (Take('}')) {
            return End(std::move(members));
        }
        for (;;) {
            Blanks();
            std::optional<std::string> key = String();
            Blanks();
            if (!key || !Take(':')) {
                return std::nullopt;
            }
            Blanks();
            std::optional<JsonValue> value = Value();
            if (!value) {
                return std::nullopt;
            }
            members.emplace_back(std::move(*key), std::move(*value));
            Blanks();
            if (Take('}')) {
                return End(std::move(members));
            }
            if (!Take(',')) {
                return std::nullopt;
            }
        }
    }

private:
    std::optional<JsonMembers> End(JsonMembers members) {
        Blanks();
        return at_ == text_.size() ? std::optional<JsonMembers>(std::move(members)) : std::nullopt;
    }

    bool Take(char c) {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool TakeWord(std::string_view word) {
        if (text_.substr(at_).starts_with(word)) {
            at_ += word.size();
            return true;
        }
        return false;
    }

    void Blanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) {
            ++at_;
        }
    }

    std::optional<JsonValue> Value() {
        if (at_ >= text_.size()) {
            return std::nullopt;
        }
        if (text_[at_] == '"') {
            std::optional<std::string> text = String();
            return text ? std::optional<JsonValue>(JsonValue{JsonValue::Kind::Text, std::move(*text)}) : std::nullopt;
        }
        if (TakeWord("null")) {
            return JsonValue{};
        }
        if (TakeWord("true")) {
            return JsonValue{JsonValue::Kind::Bool, "true"};
        }
        if (TakeWord("false")) {
            return JsonValue{JsonValue::Kind::Bool, "false"};
        }
        return Number();
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    std::optional<JsonValue> Number() {
        const std::size_t start = at_;
        Take('-');
        if (Take('0')) {
        } else if (!DigitsTaken()) {
            return std::nullopt;
        }
        if (Take('.') && !DigitsTaken()) {
            return std::nullopt;
        }
        if (Take('e') || Take('E')) {
            if (!Take('+')) {
                Take('-');
            }
            if (!DigitsTaken()) {
                return std::nullopt;
            }
        }
        return JsonValue{JsonValue::Kind::Number, std::string(text_.substr(start, at_ - start))};
    }

    bool DigitsTaken() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
            ++at_;
        }
        return at_ > start;
    }

    std::optional<unsigned> Hex4() {
        if (at_ + 4 > text_.size()) {
            return std::nullopt;
        }
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexDigitValue(text_[at_++]);
            if (digit < 0) {
                return std::nullopt;
            }
            value = (value << 4) | static_cast<unsigned>(digit);
        }
        return value;
    }

    std::optional<std::string> String() {
        if (!Take('"')) {
            return std::nullopt;
        }
        std::string out;
        while (at_ < text_.size()) {
            const auto byte = static_cast<std::uint8_t>(text_[at_]);
            if (byte == '"') {
                ++at_;
                return out;
            }
            if (byte < 0x20) {
                return std::nullopt;
            }
            if (byte != '\\') {
                // The text itself must be UTF-8.
                const std::size_t from = at_;
                if (!NextUtf8(text_, at_)) {
                    return std::nullopt;
                }
                out.append(text_.substr(from, at_ - from));
                continue;
            }
            ++at_;
            if (at_ >= text_.size()) {
                return std::nullopt;
            }
            const char escape = text_[at_++];
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(escape);
                    continue;
                case 'b':
                    out.push_back('\b');
                    continue;
                case 'f':
                    out.push_back('\f');
                    continue;
                case 'n':
                    out.push_back('\n');
                    continue;
                case 'r':
                    out.push_back('\r');
                    continue;
                case 't':
                    out.push_back('\t');
                    continue;
                case 'u':
                    break;
                default:
                    return std::nullopt;
            }
            const std::optional<unsigned> unit = Hex4();
            if (!unit || (*unit >= 0xDC00 && *unit <= 0xDFFF)) {
                return std::nullopt;
            }
            char32_t c = *unit;
            if (*unit >= 0xD800 && *unit <= 0xDBFF) {
                if (!TakeWord("\\u")) {
                    return std::nullopt;
                }
                const std::optional<unsigned> low = Hex4();
                if (!low || *low < 0xDC00 || *low > 0xDFFF) {
                    return std::nullopt;
                }
                c = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
            }
            AppendUtf8(out, c);
        }
        return std::nullopt;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<JsonMembers> ReadFlatJsonObject(std::string_view text) {
    return Reader(text).Object();
}

const JsonValue* FindMember(const JsonMembers& members, std::string_view key) {
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

}  // namespace lunafer::cli
