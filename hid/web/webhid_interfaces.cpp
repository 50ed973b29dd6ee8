#include "hid/web/webhid_interfaces.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "protocol/hid_report.h"

namespace lunafer::web {
namespace {

constexpr std::string_view kScheme = "webhid:";

// Reads the listing's numbers one at a time, each within a range.
class Words {
public:
    explicit Words(std::span<const std::int32_t> words) : words_(words) {}

    std::optional<std::uint32_t> Next(std::uint32_t max) {
        if (at_ >= words_.size() || words_[at_] < 0 || static_cast<std::uint32_t>(words_[at_]) > max) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(words_[at_++]);
    }
    bool AtEnd() const { return at_ == words_.size(); }

private:
    std::span<const std::int32_t> words_;
    std::size_t at_ = 0;
};

std::optional<WebHidCollection> DecodeCollection(Words& words) {
    const auto usagePage = words.Next(0xFFFF);
    const auto idCount = words.Next(MAX_REPORT_IDS);
    if (!usagePage || !idCount) {
        return std::nullopt;
    }
    WebHidCollection collection{static_cast<std::uint16_t>(*usagePage), {}};
    for (std::uint32_t i = 0; i < *idCount; ++i) {
        const auto id = words.Next(0xFF);
        if (!id) {
            return std::nullopt;
        }
        collection.outputReportIds.push_back(static_cast<std::uint8_t>(*id));
    }
    return collection;
}

std::optional<WebHidInterface> DecodeInterface(Words& words) {
    const auto number = words.Next(0x7FFFFFFF);
    const auto vendorId = words.Next(0xFFFF);
    const auto productId = words.Next(0xFFFF);
    const auto collectionCount = words.Next(MAX_COLLECTIONS);
    if (!number || !vendorId || !productId || !collectionCount) {
        return std::nullopt;
    }
    WebHidInterface iface{*number, static_cast<std::uint16_t>(*vendorId), static_cast<std::uint16_t>(*productId), {}};
    for (std::uint32_t i = 0; i < *collectionCount; ++i) {
        auto collection = DecodeCollection(words);
        if (!collection) {
            return std::nullopt;
        }
        iface.collections.push_back(*std::move(collection));
    }
    return iface;
}

}  // namespace

bool IsVendorInterface(const WebHidInterface& iface) {
    return std::any_of(iface.collections.begin(), iface.collections.end(), [](const WebHidCollection& c) {
        return c.usagePage >= 0xFF00 &&
               std::find(c.outputReportIds.begin(), c.outputReportIds.end(), HID_REPORT_ID) != c.outputReportIds.end();
    });
}

std::string InterfacePath(const WebHidInterface& iface) {
    char ids[32];
    std::snprintf(ids, sizeof ids, "#vid_%04x&pid_%04x", static_cast<unsigned>(iface.vendorId),
                  static_cast<unsigned>(iface.productId));
    std::string path = std::string(kScheme) + std::to_string(iface.number) + ids;
    if (IsVendorInterface(iface)) {
        path += "&mi_02";
    }
    return path;
}

std::optional<std::uint32_t> InterfaceNumber(std::string_view path) {
    if (!path.starts_with(kScheme)) {
        return std::nullopt;
    }
    path.remove_prefix(kScheme.size());
    std::uint32_t number = 0;
    const auto [end, error] = std::from_chars(path.data(), path.data() + path.size(), number);
    if (error != std::errc{} || end == path.data() || end == path.data() + path.size() || *end != '#') {
        return std::nullopt;
    }
    return number;
}

std::optional<std::vector<WebHidInterface>> DecodeListing(std::span<const std::int32_t> words) {
    Words reader(words);
    const auto count = reader.Next(MAX_LISTED_INTERFACES);
    if (!count) {
        return std::nullopt;
    }
    std::vector<WebHidInterface> interfaces;
    for (std::uint32_t i = 0; i < *count; ++i) {
        auto iface = DecodeInterface(reader);
        if (!iface) {
            return std::nullopt;
        }
        interfaces.push_back(*std::move(iface));
    }
    if (!reader.AtEnd()) {
        return std::nullopt;
    }
    return interfaces;
}

}  // namespace lunafer::web
