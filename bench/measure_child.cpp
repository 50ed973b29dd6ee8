// Starts a program RUNS times, one after another, and writes one line per run: the wall time from
// fork to its end in microseconds, its peak resident memory in KiB, and its exit status.
//   measure_child RUNS PROGRAM [ARGUMENTS...]
// The peak is the child's own: wait4's figure carries the largest resident set across exec, so a
// child forked from a large process (Python's, 15 MiB) would report its parent's; forked from this
// small one it reports its own. The child's output goes to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

long long NowUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: measure_child RUNS PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    for (int run = 0; run < runs; ++run) {
        const long long began = NowUs();
        const pid_t child = fork();
        if (child < 0) {
            std::perror("measure_child: fork");
            return 1;
        }
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execvp(argv[2], argv + 2);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (wait4(child, &status, 0, &usage) != child) {
            std::perror("measure_child: wait4");
            return 1;
        }
        const long long ended = NowUs();
        std::printf("%lld %ld %d\n", ended - began, usage.ru_maxrss,
                    WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }
    return 0;
}
