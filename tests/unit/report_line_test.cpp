// How the debug lines show a report's bytes and any text: the line format users attach to bug reports.
#include "diag/report_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "diag/log.h"
#include "diag/stderr_sink.h"
#include "text/shown_text.h"

namespace lunafer::diag {
namespace {

struct ReportCase {
    const char* name;
    Direction direction;
    std::vector<std::uint8_t> bytes;
    std::string line;
};

TEST(ReportLine, ShowsDirectionCountAndBytes) {
    std::vector<std::uint8_t> request(64, 0);
    request[0] = 0x01;
    request[1] = 0x0d;
    std::vector<std::uint8_t> full(64, 0xab);
    std::string everyAb;
    for (int i = 0; i < 64; ++i) {
        everyAb += " ab";
    }
    const ReportCase cases[] = {
        {"a request, its padding counted", Direction::Written, request, "-> 64 bytes: 01 0d (62 zero bytes follow)"},
        {"a reply without padding", Direction::Read, full, "<- 64 bytes:" + everyAb},
        {"one zero at the end is shown", Direction::Read, {0x01, 0xff, 0x00}, "<- 3 bytes: 01 ff 00"},
        {"two zeros at the end are counted",
         Direction::Read,
         {0x01, 0x00, 0x00},
         "<- 3 bytes: 01 (2 zero bytes follow)"},
        {"all zeros: the first byte stays", Direction::Written, std::vector<std::uint8_t>(64, 0),
         "-> 64 bytes: 00 (63 zero bytes follow)"},
        {"zeros inside are shown", Direction::Read, {0x00, 0x00, 0x10}, "<- 3 bytes: 00 00 10"},
        {"a short read of one byte", Direction::Read, {0xa0}, "<- 1 byte: a0"},
        {"nothing", Direction::Read, {}, "<- 0 bytes:"},
    };
    for (const ReportCase& c : cases) {
        EXPECT_EQ(ReportLine(c.direction, c.bytes), c.line) << c.name;
    }
}

TEST(EscapedLine, KeepsPrintableAsciiAndEscapesTheRest) {
    const struct {
        std::string text;
        const char* shown;
    } cases[] = {
        {"open /dev/hidraw3#vid_1fc9&pid_e8d8&mi_02: ok", "open /dev/hidraw3#vid_1fc9&pid_e8d8&mi_02: ok"},
        {"\x1b]0;owned\x07", "\\x1B]0;owned\\x07"},
        {"a\rb\nc\td\x7f", "a\\x0Db\\x0Ac\\x09d\\x7F"},
        {"\xc2\x9b"
         "31m \xff",
         "\\xC2\\x9B31m \\xFF"},
        // A right-to-left override and a line separator: bytes outside ASCII like any other.
        {"name\xe2\x80\xae"
         "gpj.exe\xe2\x80\xa8",
         "name\\xE2\\x80\\xAEgpj.exe\\xE2\\x80\\xA8"},
        {std::string("nul\0here", 8), "nul\\x00here"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapedLine(c.text), c.shown) << c.shown;
    }
}

TEST(CategoryName, EachCategoryHasItsName) {
    EXPECT_EQ(CategoryName(Category::Dialog), "lunafer.dialog");
    EXPECT_EQ(CategoryName(Category::Hid), "lunafer.hid");
    EXPECT_EQ(CategoryName(Category::Record), "lunafer.record");
    EXPECT_EQ(CategoryName(Category::Station), "lunafer.station");
}

TEST(StderrSink, WarningsAlwaysDebugLinesOnlyWhenAsked) {
    StderrSink quiet(false);
    StderrSink verbose(true);
    for (const Category category : ALL_CATEGORIES) {
        EXPECT_TRUE(quiet.Enabled(category, Level::Warning));
        EXPECT_FALSE(quiet.Enabled(category, Level::Debug));
        EXPECT_TRUE(verbose.Enabled(category, Level::Warning));
        EXPECT_TRUE(verbose.Enabled(category, Level::Debug));
    }
    EXPECT_EQ(StderrSink::Format(Category::Hid, "[1] <- 1 byte: a0"), "lunafer.hid: [1] <- 1 byte: a0\n");
}

}  // namespace
}  // namespace lunafer::diag
