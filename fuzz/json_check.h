#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lunafer::fuzz {

// A strict reader of one JSON text (RFC 8259) for the fuzzers' invariants. Every string, keys
// included, is decoded into `strings` in document order; a lone surrogate escape counts as
// invalid, since no Unicode text produces one.
class JsonReader {
public:
    explicit JsonReader(std::string_view text) : text_(text) {}

    bool Read(std::vector<std::u32string>& strings) {
        strings_ = &strings;
        SkipSpace();
        if (!Value(0)) {
            return false;
        }
        SkipSpace();
        return at_ == text_.size();
    }

private:
    static constexpr int MAX_DEPTH = 64;

    bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
    bool Take(char c) {
        if (!Peek(c)) {
            return false;
        }
        ++at_;
        return true;
    }
    bool Digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }
    void SkipSpace() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
            ++at_;
        }
    }
    bool Word(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) {
            return false;
        }
        at_ += word.size();
        return true;
    }

    bool Value(int depth) {
        if (depth > MAX_DEPTH || at_ >= text_.size()) {
            return false;
        }
        switch (text_[at_]) {
            case '{':
                return Object(depth);
            case '[':
                return Array(depth);
            case '"':
                return String();
            case 't':
                return Word("true");
            case 'f':
                return Word("false");
            case 'n':
                return Word("null");
            default:
                return Number();
        }
    }

    bool Object(int depth) {
        Take('{');
        SkipSpace();
        if (Take('}')) {
            return true;
        }
        for (;;) {
            SkipSpace();
            if (!Peek('"') || !String()) {
                return false;
            }
            SkipSpace();
            if (!Take(':')) {
                return false;
            }
            SkipSpace();
            if (!Value(depth + 1)) {
                return false;
            }
            SkipSpace();
            if (Take('}')) {
                return true;
            }
            if (!Take(',')) {
                return false;
            }
        }
    }

    bool Array(int depth) {
        Take('[');
        SkipSpace();
        if (Take(']')) {
            return true;
        }
        for (;;) {
            SkipSpace();
            if (!Value(depth + 1)) {
                return false;
            }
            SkipSpace();
            if (Take(']')) {
                return true;
            }
            if (!Take(',')) {
                return false;
            }
        }
    }

    bool Number() {
        Take('-');
        if (!Digit()) {
            return false;
        }
        if (!Take('0')) {
            while (Digit()) {
                ++at_;
            }
        }
        if (Take('.')) {
            if (!Digit()) {
                return false;
            }
            while (Digit()) {
                ++at_;
            }
        }
        if (Take('e') || Take('E')) {
            if (!Take('+')) {
                Take('-');
            }
            if (!Digit()) {
                return false;
            }
            while (Digit()) {
                ++at_;
            }
        }
        return true;
    }

    bool Hex4(char32_t& value) {
        if (at_ + 4 > text_.size()) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9') {
                value |= static_cast<char32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                value |= static_cast<char32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                value |= static_cast<char32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    bool String() {
        Take('"');
        std::u32string decoded;
        for (;;) {
            if (at_ >= text_.size()) {
                return false;
            }
            const auto c = static_cast<std::uint8_t>(text_[at_++]);
            if (c == '"') {
                strings_->push_back(std::move(decoded));
                return true;
            }
            if (c < 0x20 || c >= 0x80) {
                return false;  // a raw control character, or not the ASCII the output promises
            }
            if (c != '\\') {
                decoded.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) {
                return false;
            }
            const char escape = text_[at_++];
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    decoded.push_back(static_cast<char32_t>(escape));
                    continue;
                case 'b':
                    decoded.push_back(U'\b');
                    continue;
                case 'f':
                    decoded.push_back(U'\f');
                    continue;
                case 'n':
                    decoded.push_back(U'\n');
                    continue;
                case 'r':
                    decoded.push_back(U'\r');
                    continue;
                case 't':
                    decoded.push_back(U'\t');
                    continue;
                case 'u':
                    break;
                default:
                    return false;
            }
            char32_t unit = 0;
            if (!Hex4(unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) {
                return false;
            }
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                char32_t low = 0;
                if (!Take('\\') || !Take('u') || !Hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                    return false;
                }
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            }
            decoded.push_back(unit);
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::vector<std::u32string>* strings_ = nullptr;
};

}  // namespace lunafer::fuzz
