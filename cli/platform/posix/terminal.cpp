#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "cli/platform/terminal.h"

namespace lunafer::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;

// After Ctrl+C or SIGTERM, a reader that takes no byte for this long has stopped reading: the
// program ends without what is left rather than wait on it for good.
constexpr int STALLED_READER_MS = 1000;
constexpr int STALLED = -1;  // a failure that is no errno: the reader took nothing more

// What a stream has not taken: from its first failure on, every text is left out.
struct Output {
    int fd;
    std::atomic<int> failure{0};  // an errno, or STALLED
    std::atomic<std::size_t> lostLines{0};
};
Output outputs[] = {{STDOUT_FILENO}, {STDERR_FILENO}};

Output& OutputOf(Stream stream) {
    return outputs[stream == Stream::Out ? 0 : 1];
}

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a call blocked in the system (opening a FIFO nobody reads) returns EINTR, so
    // the program sees the flag; a restarted call would block on as if nothing came.
    action.sa_flags = 0;
    ::sigaction(signal, &action, nullptr);
}

extern "C" void OnInterrupt(int /*signal*/) {
    interrupted = 1;
    // The next Ctrl+C or SIGTERM ends the program at once.
    Handle(SIGINT, SIG_DFL);
    Handle(SIGTERM, SIG_DFL);
}

// Whether `fd` takes bytes within `boundMs` (-1: however long it takes).
bool Writable(int fd, int boundMs) {
    pollfd wanted{fd, POLLOUT, 0};
    for (;;) {
        const int ready = ::poll(&wanted, 1, boundMs);
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
        if (InterruptRequested()) {
            boundMs = STALLED_READER_MS;  // the stop came while it waited
        }
    }
}

}  // namespace

bool PrepareTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

void WriteText(Stream stream, std::string_view utf8) {
    // Not stdio: fwrite goes on writing over partial writes and EINTR, so a pipe whose reader
    // stopped reading would hold the program past Ctrl+C and SIGTERM, summary unwritten, for good.
    Output& output = OutputOf(stream);
    std::string_view rest = utf8;
    while (!rest.empty() && output.failure == 0) {
        const bool stopping = InterruptRequested();
        if (stopping && !Writable(output.fd, STALLED_READER_MS)) {
            output.failure = STALLED;
            break;
        }
        // Once stopping, no more than a pipe takes at once when it says it takes any.
        const ssize_t written =
            ::write(output.fd, rest.data(), stopping ? std::min<std::size_t>(rest.size(), PIPE_BUF) : rest.size());
        if (written > 0) {
            rest.remove_prefix(static_cast<std::size_t>(written));
        } else if (written < 0 && errno == EAGAIN) {
            if (!Writable(output.fd, stopping ? STALLED_READER_MS : -1)) {
                output.failure = STALLED;  // a descriptor that another program made non-blocking
            }
        } else if (written == 0 || errno != EINTR) {
            output.failure = written == 0 ? EIO : errno;
        }
    }
    output.lostLines += static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n'));
}

std::optional<LostText> TextNotWritten(Stream stream) {
    const Output& output = OutputOf(stream);
    const int failure = output.failure;
    if (failure == 0) {
        return std::nullopt;
    }
    return LostText{output.lostLines,
                    failure == STALLED ? std::string("its reader took nothing more after the stop (Ctrl+C or SIGTERM)")
                                       : std::string(std::strerror(failure))};
}

void InstallInterruptHandler() {
    // SIGTERM (timeout, kill, a service manager) ends the program as Ctrl+C does.
    Handle(SIGINT, OnInterrupt);
    Handle(SIGTERM, OnInterrupt);
}

bool InterruptRequested() {
    return interrupted != 0;
}

}  // namespace lunafer::cli
