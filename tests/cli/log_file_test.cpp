// The station's log file of this platform, on real files: opening a log whose last line has no
// line end moves that line to a new side file, and nothing that was in the log is lost; several
// opens of one log (several stations) share it under its lock.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#endif

#include "cli/platform/open_log_file.h"
#include "tests/support/await_within.h"
#include "tests/support/temp_folder.h"

namespace lunafer::cli {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::unique_ptr<LogFile> Opened(const fs::path& path) {
    auto opened = OpenLogFile(path.string());
    if (const auto* error = std::get_if<std::string>(&opened)) {
        ADD_FAILURE() << *error;
        return nullptr;
    }
    return std::move(std::get<OpenedLog>(opened).file);
}

// Another station, holding the log's lock while it appends.
class OtherStation {
public:
#ifdef _WIN32
    explicit OtherStation(const fs::path& log)
        : file_(CreateFileW(log.wstring().c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {
        OVERLAPPED at = LockByte();
        locked_ = LockFileEx(file_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0;
    }
    ~OtherStation() {
        Release();
        CloseHandle(file_);
    }
    void Append(const std::string& record) {
        LARGE_INTEGER end{};
        DWORD written = 0;
        SetFilePointerEx(file_, end, nullptr, FILE_END);
        WriteFile(file_, record.data(), static_cast<DWORD>(record.size()), &written, nullptr);
    }
    void Release() {
        OVERLAPPED at = LockByte();
        if (locked_) {
            UnlockFileEx(file_, 0, 1, 0, &at);
        }
        locked_ = false;
    }

private:
    static OVERLAPPED LockByte() {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(LOG_LOCK_OFFSET & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(LOG_LOCK_OFFSET >> 32);
        return at;
    }
    HANDLE file_;
#else
    explicit OtherStation(const fs::path& log) : fd_(::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)) {
        struct flock lock = LockByte(F_WRLCK);
        locked_ = ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~OtherStation() {
        Release();
        ::close(fd_);
    }
    void Append(const std::string& record) {
        EXPECT_EQ(::write(fd_, record.data(), record.size()), static_cast<ssize_t>(record.size()));
    }
    void Release() {
        struct flock unlock = LockByte(F_UNLCK);
        if (locked_) {
            ::fcntl(fd_, F_OFD_SETLK, &unlock);
        }
        locked_ = false;
    }

private:
    static struct flock LockByte(short type) {
        struct flock region {};
        region.l_type = type;
        region.l_whence = SEEK_SET;
        region.l_start = static_cast<off_t>(LOG_LOCK_OFFSET);
        region.l_len = 1;
        return region;
    }
    int fd_;
#endif

public:
    OtherStation(const OtherStation&) = delete;
    OtherStation& operator=(const OtherStation&) = delete;
    bool locked_ = false;
};

#ifndef _WIN32
// Whether Linux lists a lock request on `file` that waits (/proc/locks marks it "->").
bool SomeoneWaitsToLock(const fs::path& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) {
        return false;
    }
    std::ifstream locks("/proc/locks");
    const std::string inode = ":" + std::to_string(status.st_ino) + " ";
    for (std::string line; std::getline(locks, line);) {
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) {
            return true;
        }
    }
    return false;
}
#endif

class LogFileTest : public ::testing::Test {
protected:
    testing::TempFolder folder_;
    fs::path log_ = folder_.path() / "station.csv";
    fs::path side_ = fs::path(UnendedLinePath(log_.string()));
};

TEST_F(LogFileTest, AnUnendedLastLineIsMovedToANewSideFileAndTheLogGoesOn) {
    const std::string longTail(10000, 'x');  // longer than a read of the tail
    const fs::path second = UnendedLinePath(log_.string(), 2);
    const struct {
        const char* name;
        std::string log, sideBefore;
        std::string logAfter, sideAfter;
        bool moved, wasEmpty;
    } cases[] = {
        {"whole lines", "h\nr1\n", "", "h\nr1\n", "", false, false},
        {"empty", "", "", "", "", false, true},
        {"a whole record saved without a line end", "h\nr1\nr2", "", "h\nr1\n", "r2\n", true, false},
        {"a record cut short", "h\nr1\n2026,\"/dev/hid", "", "h\nr1\n", "2026,\"/dev/hid\n", true, false},
        {"no line end at all", "only", "", "", "only\n", true, true},
        {"a long last line", "h\n" + longTail, "", "h\n", longTail + "\n", true, false},
        {"a line end far back", longTail + "\n" + longTail, "", longTail + "\n", longTail + "\n", true, false},
        // A side file from before is left as it is: the line goes to the next free name.
        {"a side file from before", "h\nb", "a\n", "h\n", "b\n", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(log_, c.log);
        fs::remove(side_);
        fs::remove(second);
        if (!c.sideBefore.empty()) {
            Write(side_, c.sideBefore);
        }
        const fs::path keptIn = c.sideBefore.empty() ? side_ : second;
        auto opened = OpenLogFile(log_.string());
        ASSERT_TRUE(std::holds_alternative<OpenedLog>(opened)) << std::get<std::string>(opened);
        OpenedLog& log = std::get<OpenedLog>(opened);
        EXPECT_EQ(log.unendedLineKeptIn, c.moved ? std::optional(keptIn.string()) : std::nullopt);
        EXPECT_EQ(testing::FileText(log_), c.logAfter);
        EXPECT_EQ(fs::exists(keptIn) ? testing::FileText(keptIn) : "", c.sideAfter);
        if (!c.sideBefore.empty()) {
            EXPECT_EQ(testing::FileText(side_), c.sideBefore);
        }
        // The header goes only into a log that holds nothing; the next record starts a line of its own.
        EXPECT_EQ(log.file->AppendIfEmpty("header\n"), std::nullopt);
        EXPECT_EQ(log.file->Append("next\n"), std::nullopt);
        log.file.reset();
        EXPECT_EQ(testing::FileText(log_), c.logAfter + (c.wasEmpty ? "header\n" : "") + "next\n");
    }
}

// Where the line cannot be kept, the log is not opened and keeps it.
TEST_F(LogFileTest, ALineThatCannotBeKeptStaysInTheLog) {
    Write(log_, "h\nr2");
    for (int number = 1; number <= MAX_UNENDED_LINE_FILES; ++number) {
        Write(UnendedLinePath(log_.string(), number), "kept before\n");
    }
    const auto opened = OpenLogFile(log_.string());
    ASSERT_TRUE(std::holds_alternative<std::string>(opened));
    EXPECT_NE(std::get<std::string>(opened).find("it could not be kept: "), std::string::npos)
        << std::get<std::string>(opened);
    EXPECT_NE(std::get<std::string>(opened).find("station.csv.unended.99 all exist"), std::string::npos)
        << std::get<std::string>(opened);
    EXPECT_EQ(testing::FileText(log_), "h\nr2");
    EXPECT_EQ(testing::FileText(side_), "kept before\n");
}

// Two stations that open one new log before either writes: one header, and each record at the
// end, whole, whichever wrote last.
TEST_F(LogFileTest, TwoStationsOnOneNewLogWriteOneHeaderAndWholeRecords) {
    const std::unique_ptr<LogFile> first = Opened(log_);
    const std::unique_ptr<LogFile> second = Opened(log_);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->AppendIfEmpty("header\n"), std::nullopt);
    EXPECT_EQ(second->AppendIfEmpty("header\n"), std::nullopt);
    EXPECT_EQ(first->Append("a1\n"), std::nullopt);
    EXPECT_EQ(second->Append("b1\n"), std::nullopt);
    EXPECT_EQ(first->Append("a2\n"), std::nullopt);
    EXPECT_EQ(testing::FileText(log_), "header\na1\nb1\na2\n");
}

// An append waits while another station holds the lock, and then goes after that station's
// record: a cut-back of a short write can only ever take out its own bytes.
TEST_F(LogFileTest, AnAppendWaitsForAnotherStationsLock) {
    Write(log_, "header\n");
    const std::unique_ptr<LogFile> log = Opened(log_);
    ASSERT_TRUE(log);
    OtherStation other(log_);
    ASSERT_TRUE(other.locked_);
    std::thread station([&] { EXPECT_EQ(log->Append("waited\n"), std::nullopt); });
#ifndef _WIN32
    EXPECT_TRUE(lunafer::testing::AwaitWithin(std::chrono::seconds(30), [&] { return SomeoneWaitsToLock(log_); }))
        << "the append did not wait for the lock";
#endif
    other.Append("held\n");
    other.Release();
    station.join();
    EXPECT_EQ(testing::FileText(log_), "header\nheld\nwaited\n");
}

#ifndef _WIN32
// A signal whose handler does not restart calls (Ctrl+C's) ends the wait for a lock that another
// program holds, as a failure to write: a stopped holder never holds the station with it.
TEST_F(LogFileTest, ASignalEndsTheWaitForTheLock) {
    struct sigaction handler {};
    handler.sa_handler = [](int) {};
    struct sigaction before {};
    ASSERT_EQ(::sigaction(SIGUSR1, &handler, &before), 0);  // no SA_RESTART
    Write(log_, "header\n");
    const std::unique_ptr<LogFile> log = Opened(log_);
    ASSERT_TRUE(log);
    OtherStation other(log_);
    ASSERT_TRUE(other.locked_);
    std::optional<std::string> failure;
    std::thread station([&] { failure = log->Append("waited\n"); });
    EXPECT_TRUE(lunafer::testing::AwaitWithin(std::chrono::seconds(30), [&] { return SomeoneWaitsToLock(log_); }));
    ::pthread_kill(station.native_handle(), SIGUSR1);
    station.join();
    ::sigaction(SIGUSR1, &before, nullptr);
    EXPECT_EQ(failure, "the wait for its lock, which another program held, was interrupted");
    EXPECT_EQ(testing::FileText(log_), "header\n");
}
#endif

TEST(UnendedLineNoticeTest, NamesBothFilesEscaped) {
    const std::string notice =
        UnendedLineNotice("logs/\x1B[2Jstation.csv", UnendedLinePath("logs/\x1B[2Jstation.csv", 2));
    EXPECT_NE(notice.find("The log logs/\\x1B[2Jstation.csv ended in a line without a line end"), std::string::npos)
        << notice;
    EXPECT_NE(notice.find("moved to logs/\\x1B[2Jstation.csv.unended.2 and"), std::string::npos) << notice;
    EXPECT_EQ(notice.back(), '\n');
}

}  // namespace
}  // namespace lunafer::cli
