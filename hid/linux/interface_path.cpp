#include "hid/linux/interface_path.h"

#include <charconv>
#include <cstdio>

namespace lunafer::linux_hid {
namespace {

template <typename T>
std::optional<T> ParseNumber(std::string_view text, int base) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || ec != std::errc{} || ptr != end) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::string BuildInterfacePath(std::string_view devnode, const InterfaceIds& ids) {
    char idsText[40];
    if (ids.interfaceNumber) {
        std::snprintf(idsText, sizeof idsText, "#vid_%04x&pid_%04x&mi_%02x", ids.vendor, ids.product,
                      static_cast<unsigned>(*ids.interfaceNumber & 0xFF));
    } else {
        std::snprintf(idsText, sizeof idsText, "#vid_%04x&pid_%04x", ids.vendor, ids.product);
    }
    return std::string(devnode) + idsText;
}

std::string DevnodeOf(std::string_view path) {
    return std::string(path.substr(0, path.find('#')));
}

std::optional<InterfaceIds> ParseHidId(std::string_view hidId) {
    // bus:vendor:product, each in hex; vendor and product are 32-bit fields holding 16-bit ids.
    const std::size_t first = hidId.find(':');
    const std::size_t second = first == std::string_view::npos ? first : hidId.find(':', first + 1);
    if (second == std::string_view::npos) {
        return std::nullopt;
    }
    const auto vendor = ParseNumber<std::uint32_t>(hidId.substr(first + 1, second - first - 1), 16);
    const auto product = ParseNumber<std::uint32_t>(hidId.substr(second + 1), 16);
    if (!vendor || !product || *vendor > 0xFFFF || *product > 0xFFFF) {
        return std::nullopt;
    }
    return InterfaceIds{static_cast<std::uint16_t>(*vendor), static_cast<std::uint16_t>(*product), std::nullopt};
}

std::optional<int> InterfaceFromHidPhys(std::string_view hidPhys) {
    const std::size_t at = hidPhys.rfind("/input");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    return ParseNumber<int>(hidPhys.substr(at + 6), 10);
}

std::optional<int> ParseInterfaceNumber(std::string_view attribute) {
    while (!attribute.empty() && (attribute.back() == '\n' || attribute.back() == ' ')) {
        attribute.remove_suffix(1);
    }
    return ParseNumber<int>(attribute, 16);
}

}  // namespace lunafer::linux_hid
