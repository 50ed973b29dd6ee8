#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "hid/device_path.h"
#include "hid/dongle_exchange.h"
#include "hid/web/webhid_interfaces.h"

namespace lunafer::web {
namespace {

constexpr std::uint16_t kVid = 0x1FC9;
constexpr std::uint16_t kPid = 0xE8D8;

WebHidInterface Interface(std::uint32_t number, std::vector<WebHidCollection> collections, std::uint16_t vid = kVid,
                          std::uint16_t pid = kPid) {
    return {number, vid, pid, std::move(collections)};
}

struct RuleCase {
    const char* name;
    std::vector<WebHidCollection> collections;
    bool vendor;
};

TEST(WebHidInterfaceRuleTest, OnlyAVendorPageWithOutputReportOneIsTheDonglesInterface) {
    const RuleCase cases[] = {
        {"the dongle's vendor interface", {{0xFF00, {1}}}, true},
        {"last vendor page", {{0xFFFF, {1}}}, true},
        {"vendor page among others", {{0x0001, {}}, {0xFF60, {3, 1}}}, true},
        {"just below the vendor pages", {{0xFEFF, {1}}}, false},
        {"vendor page, another output report", {{0xFF00, {2}}}, false},
        {"vendor page without output reports", {{0xFF00, {}}}, false},
        {"keyboard with LED report id 1", {{0x0001, {1}}}, false},
        {"consumer keys", {{0x000C, {}}, {0x0001, {}}}, false},
        {"no collections (a device the browser hides)", {}, false},
    };
    for (const RuleCase& c : cases) {
        EXPECT_EQ(IsVendorInterface(Interface(1, c.collections)), c.vendor) << c.name;
    }
}

TEST(WebHidInterfaceRuleTest, ThePathRuleTakesTheVendorInterfaceAlone) {
    const struct {
        WebHidInterface iface;
        const char* path;
        bool matches;
    } cases[] = {
        {Interface(3, {{0xFF00, {1}}}), "webhid:3#vid_1fc9&pid_e8d8&mi_02", true},
        {Interface(1, {{0x0001, {0}}}), "webhid:1#vid_1fc9&pid_e8d8", false},  // the dongle's keyboard
        {Interface(7, {{0xFF00, {1}}}, 0x046D, 0xC077), "webhid:7#vid_046d&pid_c077&mi_02", false},
        {Interface(4294967295u, {{0xFF00, {1}}}), "webhid:4294967295#vid_1fc9&pid_e8d8&mi_02", true},
    };
    for (const auto& c : cases) {
        const std::string path = InterfacePath(c.iface);
        EXPECT_EQ(path, c.path);
        EXPECT_EQ(MatchDevicePath(path, WANTED_VID, WANTED_PID), c.matches) << path;
        EXPECT_EQ(InterfaceNumber(path), c.iface.number) << path;
    }
}

TEST(WebHidInterfaceRuleTest, OnlyTheWebFormOfAPathHasANumber) {
    const char* refused[] = {
        "webhid:#vid_1fc9&pid_e8d8&mi_02",
        "webhid:12",
        "webhid:x#vid_1fc9",
        "webhid:-1#vid_1fc9",
        "/dev/hidraw1#vid_1fc9&pid_e8d8&mi_02",
        "webhid:99999999999#vid_1fc9",
        "",
        "WEBHID:1#vid_1fc9",
    };
    for (const char* path : refused) {
        EXPECT_EQ(InterfaceNumber(path), std::nullopt) << path;
    }
}

TEST(WebHidListingTest, DecodesEveryInterfaceAndCollection) {
    const std::vector<std::int32_t> words = {
        3,                                       // interfaces
        1, kVid, kPid, 1, 0x0001, 1, 0,          // keyboard: one collection, output report id 0
        2, kVid, kPid, 2, 0x000C, 0, 0x0001, 0,  // keys: two collections, no output reports
        3, kVid, kPid, 1, 0xFF00, 2, 1,      5,  // vendor: output ids 1 and 5
    };
    const auto listing = DecodeListing(words);
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), 3u);
    EXPECT_EQ((*listing)[1].collections.size(), 2u);
    EXPECT_EQ((*listing)[2].collections[0].outputReportIds, (std::vector<std::uint8_t>{1, 5}));
    EXPECT_FALSE(IsVendorInterface((*listing)[0]));
    EXPECT_TRUE(IsVendorInterface((*listing)[2]));
    EXPECT_EQ(DecodeListing(std::vector<std::int32_t>{0}), std::vector<WebHidInterface>{});
}

TEST(WebHidListingTest, RefusesNumbersThatDoNotHoldAListing) {
    const struct {
        const char* name;
        std::vector<std::int32_t> words;
    } cases[] = {
        {"empty", {}},
        {"cut in an interface", {1, 1, kVid}},
        {"cut in a collection's ids", {1, 1, kVid, kPid, 1, 0xFF00, 2, 1}},
        {"words left over", {1, 1, kVid, kPid, 0, 9}},
        {"negative count", {-1}},
        {"id out of range", {1, 1, 0x10000, kPid, 0}},
        {"report id out of range", {1, 1, kVid, kPid, 1, 0xFF00, 1, 256}},
        {"too many interfaces", {static_cast<std::int32_t>(MAX_LISTED_INTERFACES + 1)}},
        {"too many collections", {1, 1, kVid, kPid, static_cast<std::int32_t>(MAX_COLLECTIONS + 1)}},
        {"too many report ids", {1, 1, kVid, kPid, 1, 0xFF00, static_cast<std::int32_t>(MAX_REPORT_IDS + 1)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeListing(c.words), std::nullopt) << c.name;
    }
}

}  // namespace
}  // namespace lunafer::web
