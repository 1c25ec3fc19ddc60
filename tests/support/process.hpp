// Running a built tool as a user would, in a folder of its own, and reading what it left.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace support {

struct Run {
    int status = -1;  // exit status, or 128 + signal
    std::string out;
    std::string err;
    long max_rss_kib = -1;  // the child's peak resident memory; -1 when the system gave none
};

struct RunOptions {
    std::string directory;          // working directory of the tool
    std::uint64_t file_size_limit = 0;  // RLIMIT_FSIZE in bytes when nonzero (SIGXFSZ ignored)
};

// Runs `program` with `arguments`, its standard output and error read to their end. On
// Windows, where console programs end their lines with CR LF, every line end must be CR
// LF (a bare LF fails the test) and is given back as LF, as the tests spell text.
Run run_program(const std::string& program, const std::vector<std::string>& arguments,
                const RunOptions& options);

// What a test needs that this system may not offer: null where it is there, otherwise why
// not. A test that needs it starts with SKIP_UNLESS_SUPPORTED(member).
struct Unsupported {
    const char* file_size_limit = nullptr;  // RunOptions::file_size_limit
    const char* fifo = nullptr;             // named pipes in the file system
    const char* symbolic_link = nullptr;    // symbolic links made by the tests
};
extern const Unsupported unsupported;

#define SKIP_UNLESS_SUPPORTED(what)                                                    \
    do {                                                                              \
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

// Compares trees as read_tree gives them, naming only what differs (a missing or extra
// path, or a file's size and first differing byte), never dumping whole files.
testing::AssertionResult same_tree(const std::map<std::string, std::string>& actual,
                                   const std::map<std::string, std::string>& expected);
std::uint64_t file_size(const std::string& path);
bool make_dir(const std::string& path);
// Takes away every write permission (on Windows: sets the read-only attribute).
void make_read_only(const std::string& path);

}  // namespace support
