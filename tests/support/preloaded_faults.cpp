// A library preloaded into a tool under test, to put in its way what a user's machine may:
// reads of a chosen byte range that fail with EIO as a bad sector would,
// TOOLS_FAILING_READS="<from>,<to>" (bytes); and a signal that arrives while the tool's
// staged output is written, TOOLS_SIGNAL_AT_RESIZE=<number>, raised when the tool sets the
// output's size (the input is copied in by then; the output is not yet in place).
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool fails(long long position, size_t count) {
    static long long from = -1, to = -1;
    if (from < 0) {
        const char* range = std::getenv("TOOLS_FAILING_READS");
        if (!range || std::sscanf(range, "%lld,%lld", &from, &to) != 2) from = to = 0;
    }
    return position < to && position + static_cast<long long>(count) > from;
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

template <typename Offset>
ssize_t read_unless_failing(ssize_t (*real)(int, void*, size_t, Offset), int descriptor, void* buffer, size_t count,
                            Offset position) {
    if (fails(position, count)) {
        errno = EIO;
        return -1;
    }
    return real(descriptor, buffer, count, position);
}

void raise_chosen_signal() {
    const char* chosen = std::getenv("TOOLS_SIGNAL_AT_RESIZE");
    if (chosen) std::raise(std::atoi(chosen));
}

}  // namespace

extern "C" {

int ftruncate(int descriptor, off_t size) {
    raise_chosen_signal();
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    return real(descriptor, size);
}

int ftruncate64(int descriptor, off64_t size) {
    raise_chosen_signal();
    static const auto real = next<int (*)(int, off64_t)>("ftruncate64");
    return real(descriptor, size);
}

ssize_t pread(int descriptor, void* buffer, size_t count, off_t position) {
    static const auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
    return read_unless_failing(real, descriptor, buffer, count, position);
}

ssize_t pread64(int descriptor, void* buffer, size_t count, off64_t position) {
    static const auto real = next<ssize_t (*)(int, void*, size_t, off64_t)>("pread64");
    return read_unless_failing(real, descriptor, buffer, count, position);
}

ssize_t copy_file_range(int input, loff_t* input_position, int output, loff_t* output_position, size_t count,
                        unsigned int flags) {
    if (input_position && fails(*input_position, count)) {
        errno = EIO;
        return -1;
    }
    static const auto real = next<ssize_t (*)(int, loff_t*, int, loff_t*, size_t, unsigned int)>("copy_file_range");
    return real(input, input_position, output, output_position, count, flags);
}

}  // extern "C"
