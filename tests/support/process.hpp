// Running a built tool as a user would, in a folder of its own, and reading what it left.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "result.hpp"

namespace support {

struct Run {
    int status = -1;  // exit status, or 128 + signal
    int signal = 0;   // the signal that ended the tool, or 0 for a tool that exited
    std::string out;
    std::string err;
    long max_rss_kib = -1;  // the child's peak resident memory; -1 when the system gave none
};

struct RunOptions {
    RunOptions(std::string in = {}, std::uint64_t size_limit = 0)  // NOLINT: braces read well
        : directory(std::move(in)), file_size_limit(size_limit) {}

    std::string directory;              // working directory of the tool
    std::uint64_t file_size_limit = 0;  // RLIMIT_FSIZE in bytes when nonzero
    unsigned open_files_limit = 0;      // RLIMIT_NOFILE when nonzero
    // Standard output: captured by default; or this file (such as "/dev/full"); or a pipe
    // whose reading end is closed before the tool starts.
    std::string stdout_file;
    bool stdout_closed = false;
    // Standard output and error not open at all, as from `tool >&- 2>&-`: nothing is read
    // back from them.
    bool standard_streams_shut = false;
    std::vector<std::pair<std::string, std::string>> environment;  // set for the tool
    bool as_nobody = false;                                        // when run as root, the tool runs as the user nobody
    // POSIX: the tool's umask, when set; and the signals it starts with ignored, as nohup
    // or a shell's background job would start it.
    std::optional<unsigned> umask;
    std::vector<int> ignored_signals;
    // Windows: the tool starts in a console of its own (as from Explorer), its standard
    // streams still the test's. Nothing elsewhere, where no program gets a console.
    bool own_console = false;
};

// The value of a call that must succeed for the test to go on: a failure fails the test,
// named by its error value, and gives an empty value.
template <typename T>
T must(frame::Result<T> result) {
    if (result) return result.take();
    ADD_FAILURE() << "failed with error value " << result.error();
    return T{};
}

// Whether the tests run as root, who passes every permission check.
bool running_as_root();

// Runs `program` with `arguments`, its standard output and error read to their end. On
// Windows, where console programs end their lines with CR LF, every line end must be CR
// LF (a bare LF fails the test) and is given back as LF, as the tests spell text.
Run run_program(const std::string& program, const std::vector<std::string>& arguments, const RunOptions& options);

// Runs one line of the system's shell (POSIX: sh -c; Windows: cmd /C), as a user types it,
// in the options' folder and environment. Only the tools, never an emulator, start there:
// see Unsupported::shell_lines.
Run run_shell_line(const std::string& line, const RunOptions& options);

// What a test needs that this system may not offer: null where it is there, otherwise why
// not. A test that needs it starts with SKIP_UNLESS_SUPPORTED(member).
struct Unsupported {
    const char* file_size_limit;   // RunOptions::file_size_limit
    const char* preloading;        // a library preloaded into the tool (LD_PRELOAD)
    const char* full_device;       // RunOptions::stdout_file = "/dev/full"
    const char* fifo;              // make_fifo
    const char* symbolic_link;     // make_symlink
    const char* permission_bits;   // POSIX permission bits on files and folders
    const char* forked_work;       // run_then_terminate
    const char* shut_streams;      // RunOptions::standard_streams_shut
    const char* longest_names;     // names of 255 bytes in a test's folder
    const char* peak_memory;       // Run::max_rss_kib measures the tool alone
    const char* open_files_limit;  // RunOptions::open_files_limit
    const char* huge_files;        // files of several GiB (sparse) in a test's folder
    const char* unshared_open;     // UnsharedOpen
    const char* shell_lines;       // run_shell_line starting the tools by name
    const char* code_pages;        // frame::open_code_page, in the tests and the tools
};
extern const Unsupported unsupported;

// Whether the tools follow Windows' file name rule and case-blind names (built for Windows).
extern const bool windows_file_names;
// Whether a file's read-only attribute keeps the tools from replacing it (Windows); on
// POSIX a folder's owner replaces a read-only file of it.
extern const bool read_only_files_kept;

// The words a tool says for the system's error value `error` (an errno value): the C
// library's on POSIX, Windows' own on Windows.
std::string system_words(int error);

// A path a tool joined from the parts in `path` (written with "/"), as its messages show
// it: with "\" between them on Windows.
std::string joined(std::string path);

#define SKIP_UNLESS_SUPPORTED(what)                                                     \
    do {                                                                                \
        if (const char* why_not = ::support::unsupported.what) GTEST_SKIP() << why_not; \
    } while (false)

// A fresh folder for one test, removed when the test passed and kept when it failed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Every file and folder below `root`, by relative path: folders map to "<dir>", files to
// their bytes. Files with holes are read whole, so keep those small or use file_size().
std::map<std::string, std::string> read_tree(const std::string& root);
std::string read_file(const std::string& path);
// The relative paths below `root`, sorted, without reading any file.
std::vector<std::string> list_tree(const std::string& root);

// Compares two byte strings, naming their sizes and the first byte where they differ,
// never dumping them whole.
testing::AssertionResult same_text(const std::string& actual, const std::string& expected);

// Compares trees as read_tree gives them, naming only what differs (a missing or extra
// path, or a file's size and first differing byte), never dumping whole files.
testing::AssertionResult same_tree(const std::map<std::string, std::string>& actual,
                                   const std::map<std::string, std::string>& expected);
std::uint64_t file_size(const std::string& path);
// The bytes of disk the file at `path` takes: less than its size where it has holes.
std::uint64_t allocated_size(const std::string& path);
// Where the file at `path` may next hold data at or after `position`: past a hole, where
// the system tells them (otherwise `position` itself), or its size when only holes follow.
std::uint64_t next_data(const std::string& path, std::uint64_t position);
// Null when a file of `folder` may have holes that allocated_size tells, or why not (the
// file system keeps none, or says nothing of them, as under Wine).
const char* holes_missing(const std::string& folder);
bool make_dir(const std::string& path);
// Why what a test needs cannot be had on this machine: the test is skipped, saying it.
struct Unavailable {
    std::string why_not;
};

// The program as `as_nobody` can start it in `directory`: `program` itself, or a copy made
// in `directory` when that user cannot reach the build's; unavailable when even the folder
// is out of that user's reach.
std::variant<std::string, Unavailable> program_nobody_can_run(const std::string& program, const std::string& directory);

// Runs `work` in a copy of this process (fork) that SIGTERM then ends, as a user's kill
// would; returns whether the copy ended by that signal.
bool run_then_terminate(const std::function<void()>& work);

// What tests put in a tool's way; each returns whether it was made.
bool make_fifo(const std::string& path);
bool make_symlink(const std::string& target, const std::string& path);
// How many names the file at `path` has (hard links), not following a link there.
std::uint64_t link_count(const std::string& path);
// Mounts a file system of 1 MiB at `path` (needs root); why it cannot, or none once it is.
std::optional<Unavailable> mount_small_disk(const std::string& path);
void unmount(const std::string& path);

// Takes away every write permission (on Windows: sets the read-only attribute).
void make_read_only(const std::string& path);

// The file at `path` held open, while this lives, as a program holds it that shares it
// with no other (Windows: no share flags), so that no other program may open, replace or
// remove it.
class UnsharedOpen {
public:
    explicit UnsharedOpen(const std::string& path);
    ~UnsharedOpen();
    UnsharedOpen(const UnsharedOpen&) = delete;
    UnsharedOpen& operator=(const UnsharedOpen&) = delete;
    bool held() const { return handle_ != nullptr; }

private:
    void* handle_ = nullptr;
};

}  // namespace support
