#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "protocol/hid_report.h"

namespace lunafer::fuzz {

// An invariant that failed is a crash the fuzzer records with its input.
inline void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

// Hands out the fuzzer's bytes piece by piece; zeros once they run out.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }
    std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }
    // A value in [low, high].
    int Range(int low, int high) { return low + Byte() % (high - low + 1); }
    HidReport Report() {
        HidReport report{};
        for (auto& b : report) {
            b = Byte();
        }
        return report;
    }
    std::int64_t Int64() {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            value = (value << 8) | Byte();
        }
        return static_cast<std::int64_t>(value);
    }
    // A piece of up to `maxLength` bytes, its length taken from the next byte.
    std::string_view Piece(std::size_t maxLength) {
        std::size_t length = Byte() % (maxLength + 1);
        const std::size_t left = at_ < size_ ? size_ - at_ : 0;
        length = length < left ? length : left;
        const auto* start = reinterpret_cast<const char*>(data_ + (at_ < size_ ? at_ : size_));
        at_ += length;
        return {start, length};
    }
    std::string_view Rest() {
        const auto* start = reinterpret_cast<const char*>(data_ + (at_ < size_ ? at_ : size_));
        const std::size_t left = at_ < size_ ? size_ - at_ : 0;
        at_ = size_;
        return {start, left};
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace lunafer::fuzz
