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
    long max_rss_kib = 0;  // the child's peak resident memory
};

struct RunOptions {
    RunOptions(std::string in = {}, std::uint64_t size_limit = 0)  // NOLINT: braces read well
        : directory(std::move(in)), file_size_limit(size_limit) {}

    std::string directory;          // working directory of the tool
    std::uint64_t file_size_limit = 0;  // RLIMIT_FSIZE in bytes when nonzero
    // Standard output: captured by default; or this file (such as "/dev/full"); or a pipe
    // whose reading end is closed before the tool starts.
    std::string stdout_file;
    bool stdout_closed = false;
    std::vector<std::pair<std::string, std::string>> environment;  // set for the tool
    bool as_nobody = false;  // when run as root, the tool runs as the user nobody
};

// Whether the tests run as root, who passes every permission check.
bool running_as_root();

Run run_program(const std::string& program, const std::vector<std::string>& arguments,
                const RunOptions& options);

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

}  // namespace support
