// Lunafer.exe --verbose: the core's debug lines reach the program's standard error (beside the
// debugger output) once its window is up; without the option none do.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "tests/win32/lunafer_under_test.h"
#include "tests/win32/window_driver.h"
#include "ui/resource_ids.h"
#include "ui/texts.h"

namespace lunafer::testing {
namespace {

// Runs Lunafer.exe with its standard error in a file until its window is initialised; the file's text.
std::string StandardErrorUntilShown(const std::wstring& arguments) {
    wchar_t folder[MAX_PATH] = {};
    wchar_t name[MAX_PATH] = {};
    // With 0 as its number, GetTempFileNameW also creates the file, which is why it is opened with
    // CREATE_ALWAYS below and has to be deleted at the end.
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"lun", 0, name) == 0) {
        ADD_FAILURE() << "no temporary file";
        return {};
    }
    // TRUE makes the handle inheritable; without it the child could not use the handle as its
    // standard error.
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    const HANDLE file = CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot create the temporary file";
        return {};
    }
    PROCESS_INFORMATION process{};
    const bool started = StartProgram(g_lunaferPath, arguments, process, file);
    // The child has its own inherited copy, so closing this one does not cut off its output.
    CloseHandle(file);
    std::string text;
    if (started) {
        HWND main = nullptr;
        // A timeout is recorded without leaving the function, so the process is still ended and
        // the file still deleted.
        EXPECT_TRUE(WaitFor([&] {
            main = FindDialog(process.dwProcessId, texts::CAPTION_MAIN);
            return ShownAndEnabled(main) && HasText(GetDlgItem(main, IDC_CONN_STATUS));
        })) << "no initialised window";
        // The program is ended before the file is read, so nothing more can be added to the text.
        EndProgram(process);
        const HANDLE written = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        char buffer[4096];
        DWORD count = 0;
        // At the end of the file ReadFile succeeds with a count of 0, which ends the loop. If the
        // file could not be opened, the text stays empty.
        while (written != INVALID_HANDLE_VALUE && ReadFile(written, buffer, sizeof(buffer), &count, nullptr) &&
               count > 0) {
            text.append(buffer, count);
        }
        if (written != INVALID_HANDLE_VALUE) {
            CloseHandle(written);
        }
    } else {
        ADD_FAILURE() << "cannot start Lunafer.exe, error " << GetLastError();
    }
    DeleteFileW(name);
    return text;
}

TEST(LunaferVerbose, TheListingIsWrittenWithVerboseOnly) {
    const std::string verbose = StandardErrorUntilShown(L" --verbose");
    EXPECT_NE(verbose.find("lunafer.hid: listing: "), std::string::npos) << verbose;
    const std::string quiet = StandardErrorUntilShown(L"");
    // The search is for the bare prefix "lunafer.", wider than the one above, so a debug line of
    // another category fails it too. Both runs wait for the same initialised window, so they are
    // compared at the same stage.
    EXPECT_EQ(quiet.find("lunafer."), std::string::npos) << quiet;
}

// A replay's HID calls are logged as the machine's are: the replayed listing is among the lines.
TEST(LunaferVerbose, AReplayWritesItsHidLinesToo) {
    ASSERT_FALSE(g_recordingsDir.empty());
    const std::string verbose =
        StandardErrorUntilShown(L" --verbose --replay \"" + g_recordingsDir + L"\\info.hidrec\" --replay-speed 0");
    EXPECT_NE(verbose.find("lunafer.record: replay: "), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("lunafer.hid: listing: 1 HID interfaces"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("lunafer.hid: [1] -> 64 bytes: 01 0d "), std::string::npos) << verbose;
}

}  // namespace
}  // namespace lunafer::testing
