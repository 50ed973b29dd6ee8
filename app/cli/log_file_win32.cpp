#include <windows.h>

#include <optional>
#include <vector>

#include "app/cli/platform_log_file.h"
#include "text/shown_text.h"

namespace lunafer::cli {
namespace {

// Trims the line end and full stop that system messages carry, so the text fits inside a longer
// sentence. A code without a message gives its number, such as "error 1234".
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

// The first call measures and the second fills. The size is passed explicitly, so no terminator is
// counted; an empty string gives length 0 and an empty result.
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
    // The object owns the handle from construction on; copying is deleted so that it is closed
    // once.
    ~WindowsLogFile() override { CloseHandle(file_); }
    WindowsLogFile(const WindowsLogFile&) = delete;
    WindowsLogFile& operator=(const WindowsLogFile&) = delete;

    bool WasEmpty() const override { return wasEmpty_; }

    std::optional<std::string> Append(std::string_view record) override {
        // The size before the write is the point to cut back to if only part of the record lands.
        LARGE_INTEGER before{};
        if (!GetFileSizeEx(file_, &before)) {
            return ErrorText(GetLastError());
        }
        DWORD written = 0;
        const BOOL ok = WriteFile(file_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
        // Read before the clean-up calls below can replace the thread's last error.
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

// Reads exactly the wanted bytes or fails, with the reason left in GetLastError. It moves the file
// position, which the caller must set again before writing.
bool ReadAt(HANDLE file, LONGLONG at, char* buffer, DWORD wanted) {
    LARGE_INTEGER position{};
    position.QuadPart = at;
    DWORD got = 0;
    if (!SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !ReadFile(file, buffer, wanted, &got, nullptr)) {
        return false;
    }
    if (got != wanted) {
        SetLastError(ERROR_HANDLE_EOF);  // the log grew shorter while it was read
        return false;
    }
    return true;
}

// Where the log's last line begins: just after its last line end, or at 0. -1 when the log
// cannot be read.
LONGLONG LastLineStart(HANDLE file, LONGLONG size) {
    constexpr LONGLONG CHUNK = 4096;
    char buffer[CHUNK];
    // Scans backwards in blocks, so a long log with a short last line costs one read. For a size
    // of 10000 the blocks start at 5904, 1808 and 0.
    for (LONGLONG end = size; end > 0;) {
        const LONGLONG start = end > CHUNK ? end - CHUNK : 0;
        const auto wanted = static_cast<DWORD>(end - start);
        if (!ReadAt(file, start, buffer, wanted)) {
            return -1;
        }
        for (DWORD i = wanted; i > 0; --i) {
            if (buffer[i - 1] == '\n') {
                // The line end sits at start + i - 1, so the next line begins one byte later. In a
                // 10-byte log whose only line end is at offset 3 this gives 4; a log that ends in
                // a line end gives its full size.
                return start + i;
            }
        }
        end = start;
    }
    return 0;
}

// Appends the log's bytes from `start` to `size`, and a line end, to the side file, durably.
std::optional<std::string> KeepUnendedLine(HANDLE log, LONGLONG start, LONGLONG size, const std::string& sidePath) {
    // An existing side file is opened and added to, so lines kept earlier stay in it.
    const HANDLE side = CreateFileW(Wide(sidePath).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (side == INVALID_HANDLE_VALUE) {
        return ErrorText(GetLastError());
    }
    constexpr LONGLONG CHUNK = 65536;
    std::vector<char> buffer(static_cast<std::size_t>(CHUNK));
    bool ok = true;
    for (LONGLONG at = start; ok && at < size;) {
        const auto wanted = static_cast<DWORD>(size - at < CHUNK ? size - at : CHUNK);
        DWORD written = 0;
        ok = ReadAt(log, at, buffer.data(), wanted) && WriteFile(side, buffer.data(), wanted, &written, nullptr) &&
             written == wanted;
        at += wanted;
    }
    DWORD written = 0;
    // The line end separates this piece from the next one kept. The flush must succeed before the
    // caller may cut the log.
    ok = ok && WriteFile(side, "\n", 1, &written, nullptr) && written == 1 && FlushFileBuffers(side);
    // Saved before CloseHandle can change it.
    const DWORD error = GetLastError();
    CloseHandle(side);
    return ok ? std::nullopt : std::optional<std::string>(ErrorText(error));
}

}  // namespace

std::variant<OpenedLog, std::string> OpenLogFile(const std::string& path) {
    // Read access serves the scan for the last line, write access the cut. Other processes may
    // read the log meanwhile but not open it for writing.
    const HANDLE file = CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ErrorText(GetLastError());
    }
    LARGE_INTEGER size{};
    std::optional<std::string> error;
    bool moved = false;
    if (!GetFileSizeEx(file, &size)) {
        error = "its last line could not be read";
    } else if (size.QuadPart > 0) {
        // A last line without a line end goes, whole, to the side file before the log is cut.
        const LONGLONG start = LastLineStart(file, size.QuadPart);
        LARGE_INTEGER cut{};
        cut.QuadPart = start;
        if (start < 0) {
            // A start equal to the size means that the last line is complete and nothing has to
            // move.
            error = "its last line could not be read";
        } else if (start < size.QuadPart) {
            const std::string side = UnendedLinePath(path);
            // Copy first, cut second: if either step fails, the line is still whole in the log.
            if (std::optional<std::string> why = KeepUnendedLine(file, start, size.QuadPart, side)) {
                error = "its last line has no line end and could not be kept in " + ShownArgument(side) + ": " + *why;
            } else if (!SetFilePointerEx(file, cut, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
                error = "its last line, kept in " + ShownArgument(side) +
                        ", could not be cut from it: " + ErrorText(GetLastError());
            } else {
                moved = true;
            }
        }
    }
    if (error) {
        // No WindowsLogFile owns the handle yet, so it is closed by hand.
        CloseHandle(file);
        return *error;
    }
    LARGE_INTEGER end{};
    // The scan and the copy left the position elsewhere, and with full write access WriteFile
    // writes at that position. The size is taken again after the cut: a log of 3 bytes without a
    // line end is now empty.
    const bool empty =
        SetFilePointerEx(file, end, nullptr, FILE_END) && GetFileSizeEx(file, &size) && size.QuadPart == 0;
    return OpenedLog{std::make_unique<WindowsLogFile>(file, empty), moved};
}

}  // namespace lunafer::cli
