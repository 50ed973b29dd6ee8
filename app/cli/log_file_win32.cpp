#include <windows.h>

#include "app/cli/platform_log_file.h"

namespace lunafer::cli {
namespace {

std::string ErrorText(DWORD error) {
    char buffer[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                                        buffer, sizeof buffer, nullptr);
    std::string text(buffer, length);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == '.')) {
        text.pop_back();
    }
    return text.empty() ? "error " + std::to_string(error) : text;
}

std::wstring Wide(const std::string& utf8) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

// FILE_APPEND_DATA: each record goes to the end in one WriteFile; FlushFileBuffers makes it
// durable before the next.
class WindowsLogFile final : public LogFile {
public:
    WindowsLogFile(HANDLE file, bool wasEmpty) : file_(file), wasEmpty_(wasEmpty) {}
    ~WindowsLogFile() override { CloseHandle(file_); }
    WindowsLogFile(const WindowsLogFile&) = delete;
    WindowsLogFile& operator=(const WindowsLogFile&) = delete;

    bool WasEmpty() const override { return wasEmpty_; }

    std::optional<std::string> Append(std::string_view record) override {
        LARGE_INTEGER before{};
        if (!GetFileSizeEx(file_, &before)) {
            return ErrorText(GetLastError());
        }
        DWORD written = 0;
        const BOOL ok = WriteFile(file_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
        const DWORD error = GetLastError();
        if (!ok || written != record.size()) {
            if (written > 0) {
                // Take a partial record back out: the log never keeps a torn line.
                SetFilePointerEx(file_, before, nullptr, FILE_BEGIN);
                SetEndOfFile(file_);
            }
            return ok ? std::string("the disk took only part of a record") : ErrorText(error);
        }
        if (!FlushFileBuffers(file_)) {
            return ErrorText(GetLastError());
        }
        return std::nullopt;
    }

private:
    HANDLE file_;
    bool wasEmpty_;
};

// A record in flight at a crash may have reached the disk in part: the log goes on after its last
// whole line.
bool DropTornTail(HANDLE file, LONGLONG size) {
    constexpr LONGLONG CHUNK = 4096;
    char buffer[CHUNK];
    for (LONGLONG end = size; end > 0;) {
        const LONGLONG start = end > CHUNK ? end - CHUNK : 0;
        LARGE_INTEGER at{};
        at.QuadPart = start;
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(end - start);
        if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !ReadFile(file, buffer, wanted, &got, nullptr) ||
            got != wanted) {
            return false;
        }
        for (DWORD i = wanted; i > 0; --i) {
            if (buffer[i - 1] == '\n') {
                if (start + i == size) {
                    return true;
                }
                at.QuadPart = start + i;
                return SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && SetEndOfFile(file);
            }
        }
        end = start;
    }
    LARGE_INTEGER zero{};
    return SetFilePointerEx(file, zero, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

}  // namespace

std::variant<std::unique_ptr<LogFile>, std::string> OpenLogFile(const std::string& path) {
    const HANDLE file = CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ErrorText(GetLastError());
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || (size.QuadPart > 0 && !DropTornTail(file, size.QuadPart))) {
        CloseHandle(file);
        return std::string("its last line could not be checked");
    }
    LARGE_INTEGER end{};
    const bool empty =
        SetFilePointerEx(file, end, nullptr, FILE_END) && GetFileSizeEx(file, &size) && size.QuadPart == 0;
    return std::unique_ptr<LogFile>(std::make_unique<WindowsLogFile>(file, empty));
}

}  // namespace lunafer::cli
