// Before <windows.h>, whose macros take the names of the template's style constants.
#include "ui/dialog_template.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "hid/win32/wide_text.h"
#include "tests/win32/dialog_resource.h"
#include "tests/win32/lunafer_under_test.h"
#include "tests/win32/version_record.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

// Packs to 0x0804: primary language 0x04, with sublanguage 0x02 shifted left by 10 bits. The
// Translation entry of the version record is checked for the same number below.
constexpr WORD kChinesePrc = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

// The resources of the built Lunafer.exe, read as data.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Loading as a data file maps the executable without running its entry point or loading
        // its imports, yet the handle still works with the resource functions.
        module_ = LoadLibraryExW(g_lunaferPath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr) << "cannot load " << win32::WideToUtf8(g_lunaferPath);
    }
    void TearDown() override {
        // TearDown also runs when the assertion in SetUp has failed, and then there is no module
        // to free.
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }

    // The pointer leads into the mapped module, so it is good only until TearDown frees it. A
    // resource that is not there gives a null pointer and size 0, which callers must check before
    // reading.
    std::pair<const void*, std::size_t> Resource(LPCWSTR type, int id, WORD language) {
        HRSRC found = FindResourceExW(module_, type, MAKEINTRESOURCEW(id), language);
        if (found == nullptr) {
            return {nullptr, 0};
        }
        return {LockResource(LoadResource(module_, found)), SizeofResource(module_, found)};
    }

    HMODULE module_ = nullptr;
};

// Default and plain push buttons share one window class and differ only in style, which
// ExpectSameDialog compares separately. Every other kind, icons included, is a Static.
std::string Kind(ControlKind kind) {
    return kind == ControlKind::PushButton || kind == ControlKind::DefPushButton ? "Button" : "Static";
}

void ExpectSameDialog(const ResourceDialog& made, const DialogTemplate& data) {
    EXPECT_EQ(made.caption, data.caption);
    EXPECT_EQ(made.style, data.style);
    EXPECT_EQ(made.exStyle, data.exStyle);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{made.x, made.y, made.width, made.height}),
              (std::array{data.x, data.y, data.width, data.height}));
    EXPECT_EQ(made.fontPoints, data.fontPoints);
    EXPECT_EQ(made.fontFace, data.fontFace);
    EXPECT_EQ(made.fontWeight, data.fontWeight);
    EXPECT_EQ(made.fontItalic, data.fontItalic);
    EXPECT_EQ(made.fontCharset, data.fontCharset);
    // The loop indexes both lists by one counter, so it must not run on lists of different
    // lengths. A failure here leaves only this function, and the caller goes on to the next
    // template.
    ASSERT_EQ(made.controls.size(), data.controls.size());
    for (std::size_t i = 0; i < made.controls.size(); ++i) {
        const ResourceControl& control = made.controls[i];
        const ControlTemplate& wanted = data.controls[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        EXPECT_EQ(control.id, wanted.id);
        EXPECT_EQ(control.className, Kind(wanted.kind));
        // An icon control carries the number of its icon resource in place of a text: an
        // iconResource of 128 is expected as "#128".
        const std::string text =
            wanted.kind == ControlKind::Icon ? "#" + std::to_string(wanted.iconResource) : std::string(wanted.text);
        EXPECT_EQ(control.text, text);
        EXPECT_EQ((std::array{control.x, control.y, control.width, control.height}),
                  (std::array{wanted.x, wanted.y, wanted.width, wanted.height}));
        EXPECT_EQ(control.style, wanted.style);
        EXPECT_EQ(control.exStyle, 0u);
    }
}

TEST_F(ResourcesTest, TheDialogTemplatesAreTheProgramsControlTables) {
    for (const DialogTemplate* data : {&MainDialogTemplate(), &AboutBoxTemplate()}) {
        SCOPED_TRACE("template " + std::to_string(data->id));
        // The lookup below asks for kChinesePrc, so a table declared for another language has to
        // stop the test first.
        ASSERT_EQ(data->language, kChinesePrc);
        const auto [bytes, size] = Resource(MAKEINTRESOURCEW(5) /* RT_DIALOG */, data->id, kChinesePrc);
        ASSERT_NE(bytes, nullptr);
        const std::optional<ResourceDialog> made = ParseDialogTemplateEx(bytes, size);
        ASSERT_TRUE(made.has_value());
        ExpectSameDialog(*made, *data);
    }
}

TEST_F(ResourcesTest, StringAndIcon) {
    wchar_t text[64] = {};
    // The result is the length without the terminator, or 0 when the string is missing; the text
    // is then empty and the comparison fails.
    const int length = LoadStringW(module_, IDS_ABOUTBOX, text, 64);
    EXPECT_EQ(win32::WideToUtf8(std::wstring(text, static_cast<std::size_t>(length))), texts::ABOUT_MENU_ENTRY);

    const auto [group, size] = Resource(MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, IDR_MAINFRAME, kChinesePrc);
    ASSERT_NE(group, nullptr);
    ASSERT_GE(size, 6u);
    const auto* header = static_cast<const std::uint8_t*>(group);
    // The group starts with three little-endian words, the third being the image count: bytes 13
    // and 0 give 13.
    const int count = header[4] | (header[5] << 8);
    // Each entry takes 14 bytes after the 6-byte header, so 13 images need exactly 6 + 182 = 188
    // bytes. This also keeps the loop inside the resource.
    ASSERT_EQ(size, 6u + 14u * static_cast<std::size_t>(count));
    std::multiset<std::pair<int, int>> images;  // (pixels, bits per pixel)
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* entry = header + 6 + 14 * i;
        // The width is a single byte, in which 256 does not fit and is stored as 0. The colour
        // depth is the little-endian word at offset 6. A multiset keeps duplicates, so a repeated
        // image fails the comparison too.
        images.insert({entry[0] == 0 ? 256 : entry[0], entry[6] | (entry[7] << 8)});
    }
    EXPECT_EQ(images, (std::multiset<std::pair<int, int>>{{16, 4},
                                                          {24, 4},
                                                          {32, 4},
                                                          {48, 4},
                                                          {16, 8},
                                                          {24, 8},
                                                          {32, 8},
                                                          {48, 8},
                                                          {16, 32},
                                                          {24, 32},
                                                          {32, 32},
                                                          {48, 32},
                                                          {256, 32}}));
}

TEST_F(ResourcesTest, VersionRecordAndManifest) {
    std::vector<std::uint8_t> info = ReadVersionRecord(g_lunaferPath);
    ASSERT_FALSE(info.empty());
    ExpectVersionRecord(info, {{L"FileDescription", L"Lunafer"},
                               {L"ProductName", L"Lunafer"},
                               {L"InternalName", L"Lunafer.exe"},
                               {L"OriginalFilename", L"Lunafer.exe"}});

    WORD* translation = nullptr;
    UINT length = 0;
    // On success the pointer leads into `info`, which must therefore outlive `translation`.
    ASSERT_TRUE(
        VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes: one pair of language and code page words. More than one pair would
    // fail.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0804);
    // 1200 is 0x04B0, so the pair 0x0804, 0x04B0 spells "080404b0", the name of the string table
    // ExpectVersionRecord reads.
    EXPECT_EQ(translation[1], 1200);

    const auto [manifest, manifestSize] =
        Resource(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, 1, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    ASSERT_NE(manifest, nullptr);
    // A resource has no terminator of its own, so the string is built from the pointer and its
    // size.
    const std::string xml(static_cast<const char*>(manifest), manifestSize);
    EXPECT_THAT(xml, ::testing::HasSubstr(R"(level="asInvoker" uiAccess="false")"));
    EXPECT_THAT(xml, ::testing::HasSubstr(">true</dpiAware>"));
    // Naming Common-Controls in a manifest is how a program asks for version 6 of those controls;
    // this one must not.
    EXPECT_THAT(xml, ::testing::Not(::testing::HasSubstr("Common-Controls")));
}

}  // namespace
}  // namespace lunafer::testing
