// A library preloaded into a tool under test, to put in its way what a user's machine may:
// reads of a chosen byte range that fail with EIO as a bad sector would,
// TOOLS_FAILING_READS="<from>,<to>" (bytes); and a signal that arrives while the tool's
// staged output is written, TOOLS_SIGNAL_AT_RESIZE=<number>, raised when the tool sets the
// output's size (the input is copied in by then; the output is not yet in place); and a
// file saved over another while the tool reads it, TOOLS_SAVE_WHILE_READ="<path>": at the
// first read of the file at <path>, a new file holding "saved meanwhile\n" is renamed to
// <path>, as an editor saves, while the tool reads on from the file it opened; and an
// editor's save in place (the same file, the same length: "saved in place" written over
// its first bytes), TOOLS_SAVE_IN_PLACE="<path>", made once, at the moment chosen by
// TOOLS_SAVE_IN_PLACE_AT: "compared", just after a read of the file at <path> reaches its
// end, or "rename", just before that file is renamed.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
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

void save_over_if_reading(int descriptor) {
    static const char* saved = std::getenv("TOOLS_SAVE_WHILE_READ");
    struct stat reading {
    }, at_path{};
    if (!saved || ::fstat(descriptor, &reading) != 0 || ::stat(saved, &at_path) != 0 ||
        reading.st_dev != at_path.st_dev || reading.st_ino != at_path.st_ino) {
        return;
    }
    const std::string saving = std::string(saved) + ".saving";
    const int file = ::open(saving.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const char text[] = "saved meanwhile\n";
    if (file >= 0 && ::write(file, text, sizeof text - 1) == sizeof text - 1 && ::close(file) == 0) {
        std::rename(saving.c_str(), saved);
    }
    saved = nullptr;  // once
}

bool is_file(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The path saved in place when the moment `at` comes, or null (after the save, always).
const char* saved_in_place_at(const char* at) {
    static const char* saved = std::getenv("TOOLS_SAVE_IN_PLACE");
    const char* moment = std::getenv("TOOLS_SAVE_IN_PLACE_AT");
    if (!saved || !moment || std::string(moment) != at) return nullptr;
    const char* now = saved;
    saved = nullptr;  // once
    return now;
}

void save_in_place(const char* path) {
    const int file = ::open(path, O_WRONLY);
    const char text[] = "saved in place";
    if (file >= 0) {
        (void)!::pwrite(file, text, sizeof text - 1, 0);
        ::close(file);
    }
}

// After a read at `position` of `got` bytes from `descriptor`.
void save_in_place_if_compared(int descriptor, long long position, ssize_t got) {
    const char* path = std::getenv("TOOLS_SAVE_IN_PLACE");
    struct stat reading {
    }, at_path{};
    if (!path || got <= 0 || ::fstat(descriptor, &reading) != 0 || ::stat(path, &at_path) != 0 ||
        !is_file(reading, at_path) || position + got < reading.st_size) {
        return;
    }
    if (const char* saved = saved_in_place_at("compared")) save_in_place(saved);
}

// Before `name` in `folder` is renamed.
void save_in_place_if_renamed(int folder, const char* name) {
    const char* path = std::getenv("TOOLS_SAVE_IN_PLACE");
    struct stat renamed {
    }, at_path{};
    if (!path || ::fstatat(folder, name, &renamed, AT_SYMLINK_NOFOLLOW) != 0 || ::stat(path, &at_path) != 0 ||
        !is_file(renamed, at_path)) {
        return;
    }
    if (const char* saved = saved_in_place_at("rename")) save_in_place(saved);
}

template <typename Offset>
ssize_t read_unless_failing(ssize_t (*real)(int, void*, size_t, Offset), int descriptor, void* buffer, size_t count,
                            Offset position) {
    if (fails(position, count)) {
        errno = EIO;
        return -1;
    }
    save_over_if_reading(descriptor);
    const ssize_t got = real(descriptor, buffer, count, position);
    save_in_place_if_compared(descriptor, position, got);
    return got;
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

int rename(const char* from, const char* to) {
    save_in_place_if_renamed(AT_FDCWD, from);
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return real(from, to);
}

int renameat(int from_folder, const char* from, int to_folder, const char* to) {
    save_in_place_if_renamed(from_folder, from);
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return real(from_folder, from, to_folder, to);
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
