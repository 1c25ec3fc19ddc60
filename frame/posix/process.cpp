// Process-wide set-up on POSIX.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include "process_setup.hpp"

namespace frame {

void set_up_process() {
    // A program started with standard input, output or error closed would get that number
    // for the next file it opens, and its messages would be written into an output: each
    // one closed is opened on the null device, which takes the lowest free number.
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) < 0 && errno == EBADF) ::open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
    }
    // A closed pipe or a file-size limit must fail the write (EPIPE, EFBIG), to be reported
    // like any other, not end the run with whatever was buffered lost.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void clear_stream_error() { errno = 0; }

int stream_write_error() { return errno ? errno : EIO; }

bool write_text(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

void hold_window_at_end(RunEnd, const std::string&) {}

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

bool is_system_help_option(const std::string&) { return false; }

unsigned usable_processors() {
#ifdef __linux__
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0) return static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 0;
}

}  // namespace frame
