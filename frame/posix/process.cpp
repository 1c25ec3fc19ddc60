// Process-wide set-up on POSIX.
#include <cerrno>
#include <csignal>

#include "process_setup.hpp"

namespace frame {

void set_up_process() {
    // A closed pipe or a file-size limit must fail the write (EPIPE, EFBIG), to be reported
    // like any other, not end the run with whatever was buffered lost.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void clear_stream_error() { errno = 0; }

int stream_write_error() { return errno ? errno : EIO; }

std::vector<std::string> program_arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

}  // namespace frame
