#include <windows.h>

#include <optional>
#include <vector>

#include "cli/platform/open_log_file.h"
#include "text/shown_text.h"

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

// The handle's exclusive lock on LOG_LOCK_OFFSET, held while it lives: every station's open and
// append take it, from another process or from another handle in this one.
class LogLock {
public:
    explicit LogLock(HANDLE file) : file_(file) {
        OVERLAPPED at = Region();
        if (!LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at)) {
            error_ = GetLastError();
        }
    }
    ~LogLock() {
        if (error_ == 0) {
            OVERLAPPED at = Region();
            UnlockFileEx(file_, 0, 1, 0, &at);
        }
    }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

    // Why the lock could not be taken; nullopt once it is held.
    std::optional<std::string> Failure() const {
        return error_ == 0 ? std::nullopt
                           : std::optional<std::string>("its lock could not be taken: " + ErrorText(error_));
    }

private:
    static OVERLAPPED Region() {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(LOG_LOCK_OFFSET & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(LOG_LOCK_OFFSET >> 32);
        return at;
    }

    HANDLE file_;
    DWORD error_ = 0;
};

// Each record goes to the end in one WriteFile under the lock (the handle may write anywhere, so
// the end is looked up under it); FlushFileBuffers makes it durable before the next.
class WindowsLogFile final : public LogFile {
public:
    explicit WindowsLogFile(HANDLE file) : file_(file) {}
    ~WindowsLogFile() override { CloseHandle(file_); }
    WindowsLogFile(const WindowsLogFile&) = delete;
    WindowsLogFile& operator=(const WindowsLogFile&) = delete;

    std::optional<std::string> AppendIfEmpty(std::string_view header) override { return AppendLocked(header, true); }

    std::optional<std::string> Append(std::string_view record) override { return AppendLocked(record, false); }

private:
    // Under the lock: finds the end, then appends there (only to an empty file, `onlyIfEmpty`).
    std::optional<std::string> AppendLocked(std::string_view record, bool onlyIfEmpty) {
        const LogLock lock(file_);
        if (std::optional<std::string> failure = lock.Failure()) {
            return failure;
        }
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file_, &size)) {
            return ErrorText(GetLastError());
        }
        if (onlyIfEmpty && size.QuadPart != 0) {
            return std::nullopt;
        }
        return AppendAtEnd(record, size);
    }

    std::optional<std::string> AppendAtEnd(std::string_view record, LARGE_INTEGER end) {
        if (!SetFilePointerEx(file_, end, nullptr, FILE_BEGIN)) {
            return ErrorText(GetLastError());
        }
        DWORD written = 0;
        const BOOL ok = WriteFile(file_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
        const DWORD error = GetLastError();
        if (!ok || written != record.size()) {
            if (written > 0) {
                // Take a partial record back out: the log never keeps a torn line.
                SetFilePointerEx(file_, end, nullptr, FILE_BEGIN);
                SetEndOfFile(file_);
            }
            return ok ? std::string("the disk took only part of a record") : ErrorText(error);
        }
        if (!FlushFileBuffers(file_)) {
            return ErrorText(GetLastError());
        }
        return std::nullopt;
    }

    HANDLE file_;
};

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
    for (LONGLONG end = size; end > 0;) {
        const LONGLONG start = end > CHUNK ? end - CHUNK : 0;
        const auto wanted = static_cast<DWORD>(end - start);
        if (!ReadAt(file, start, buffer, wanted)) {
            return -1;
        }
        for (DWORD i = wanted; i > 0; --i) {
            if (buffer[i - 1] == '\n') {
                return start + i;
            }
        }
        end = start;
    }
    return 0;
}

struct SideFile {
    HANDLE handle;
    std::string name;
};

// A new file for the unended line, next to the log: never one that exists, so nothing but the
// line is written.
std::variant<SideFile, std::string> CreateSideFile(const std::string& logPath) {
    SideFile side{INVALID_HANDLE_VALUE, {}};
    std::optional<std::string> made = MakeSideFile(logPath, [&side](const std::string& name) -> SideFileAttempt {
        side.handle = CreateFileW(Wide(name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (side.handle != INVALID_HANDLE_VALUE) {
            side.name = name;
            return {SideFileAttempt::Result::Made, {}};
        }
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
                   ? SideFileAttempt{SideFileAttempt::Result::Taken, {}}
                   : SideFileAttempt{SideFileAttempt::Result::Failed, ErrorText(error)};
    });
    if (made) {
        return *std::move(made);
    }
    return side;
}

// Copies the log's bytes from `start` to `size`, and a line end, to the side file, durably; why
// it could not, otherwise (the side file is then taken away again).
std::optional<std::string> CopyToSideFile(HANDLE log, LONGLONG start, LONGLONG size, const SideFile& side) {
    const auto read = [log](std::int64_t at, char* buffer, std::size_t count) {
        return ReadAt(log, at, buffer, static_cast<DWORD>(count));
    };
    const auto write = [&side](const char* bytes, std::size_t count) {
        DWORD written = 0;
        return WriteFile(side.handle, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count;
    };
    const bool ok = CopyInChunks(start, size, read, write) && write("\n", 1) && FlushFileBuffers(side.handle);
    const DWORD error = GetLastError();
    CloseHandle(side.handle);
    if (ok) {
        return std::nullopt;
    }
    DeleteFileW(Wide(side.name).c_str());  // the line stays in the log
    return "it could not be kept in " + ShownArgument(side.name) + ": " + ErrorText(error);
}

// What opening the log did with its last line.
struct LastLine {
    std::optional<std::string> keptIn;  // it had no line end and went to this side file
};

// Moves a last line without a line end out of the log (locked) to a side file; why the log cannot
// be used, otherwise.
std::variant<LastLine, std::string> MoveUnendedLine(HANDLE file, const std::string& logPath) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) {
        return "its last line could not be read";
    }
    const LONGLONG start = size.QuadPart > 0 ? LastLineStart(file, size.QuadPart) : 0;
    if (start < 0) {
        return "its last line could not be read";
    }
    if (start == size.QuadPart) {
        return LastLine{};
    }
    auto created = CreateSideFile(logPath);
    if (const auto* refused = std::get_if<std::string>(&created)) {
        return "its last line has no line end, and " + *refused;
    }
    const SideFile side = std::get<SideFile>(created);
    if (std::optional<std::string> why = CopyToSideFile(file, start, size.QuadPart, side)) {
        return "its last line has no line end, and " + *why;
    }
    LARGE_INTEGER cut{};
    cut.QuadPart = start;
    if (!SetFilePointerEx(file, cut, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        return "its last line, kept in " + ShownArgument(side.name) +
               ", could not be cut from it: " + ErrorText(GetLastError());
    }
    return LastLine{side.name};
}

}  // namespace

std::variant<OpenedLog, std::string> OpenLogFile(const std::string& path) {
    // Shared for writing: other stations append to it too, under the lock.
    const HANDLE file =
        CreateFileW(Wide(path).c_str(), FILE_APPEND_DATA | GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return ErrorText(GetLastError());
    }
    std::variant<LastLine, std::string> lastLine;
    {
        // Under the lock: another station may be appending.
        const LogLock lock(file);
        if (std::optional<std::string> failure = lock.Failure()) {
            lastLine = *failure;
        } else {
            lastLine = MoveUnendedLine(file, path);
        }
    }
    if (auto* why = std::get_if<std::string>(&lastLine)) {
        CloseHandle(file);
        return std::move(*why);
    }
    return OpenedLog{std::make_unique<WindowsLogFile>(file), std::get<LastLine>(lastLine).keptIn};
}

}  // namespace lunafer::cli
