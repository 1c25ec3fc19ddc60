// Runs a program for the tests and reports its peak resident memory.
//
// A child forked from the test process starts with that process's resident pages, and
// ru_maxrss counts them as the tool's: tens of MiB, whatever the tool takes. A child of
// this small program starts with almost none, so its peak is the tool's own.
//
// Usage: peak_memory_run REPORT_FD PROGRAM [ARGUMENT...]. Writes the peak in KiB and a
// newline to REPORT_FD, then ends as the program ended: with its exit status, or by its
// signal.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) return 125;
    const int report = std::atoi(argv[1]);
    const pid_t child = ::fork();
    if (child < 0) return 125;
    if (child == 0) {
        ::close(report);
        ::execvp(argv[2], argv + 2);
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR) return 125;
    }
#ifdef __APPLE__
    const long peak_kib = usage.ru_maxrss / 1024;  // bytes there, KiB elsewhere
#else
    const long peak_kib = usage.ru_maxrss;
#endif
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%ld\n", peak_kib);
    if (::write(report, line, static_cast<std::size_t>(length)) != length) return 125;
    ::close(report);
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 125;
}
