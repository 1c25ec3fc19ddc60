// Test support shared by every system: folders removed after a passing test, tree listings.
// Paths are UTF-8 throughout, as the tests spell them.
#include "process.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "errors.hpp"

namespace support {

// Lets a test look at what a tool left on disk and judge it. read_tree turns a folder into a map
// from relative path to bytes, reading files through read_file, and same_tree compares two such
// maps; it and same_text both word a mismatch through one helper, whose empty answer means equal.
// Paths go in through u8path and tree keys come out with "/" on every system, so one expected map
// serves them all. The remaining helpers make, measure or alter single files and folders.
std::string system_words(int error) { return frame::error_text(error); }

TempDir::~TempDir() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // No test is current when the object dies outside a running test; the folder is then removed.
    if (test && test->result()->Failed()) {
        std::fprintf(stderr, "kept the test folder %s\n", path_.c_str());
        return;
    }
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
}

std::map<std::string, std::string> read_tree(const std::string& root) {
    std::map<std::string, std::string> tree;
    const std::filesystem::path top = std::filesystem::u8path(root);
    // Throws when the root cannot be opened. Links to folders are not entered, though is_directory
    // follows them and so marks them "<dir>".
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        const std::string relative = std::filesystem::relative(entry.path(), top).generic_u8string();
        tree[relative] = entry.is_directory() ? "<dir>" : read_file(entry.path().u8string());
    }
    return tree;
}

std::string joined(std::string path) {
    if (windows_file_names) std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

namespace {

// "<size> bytes, expected <size>; first difference at byte <n>", or empty when the same.
std::string difference(const std::string& actual, const std::string& expected) {
    if (actual == expected) return {};
    // Stops at the shorter length: "ab" against "abcd" gives 2 bytes, expected 4, first difference
    // at byte 2.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    return std::to_string(actual.size()) + " bytes, expected " + std::to_string(expected.size()) +
           "; first difference at byte " + std::to_string(at);
}

}  // namespace

testing::AssertionResult same_text(const std::string& actual, const std::string& expected) {
    const std::string differs = difference(actual, expected);
    if (differs.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "differs: " << differs;
}

testing::AssertionResult same_tree(const std::map<std::string, std::string>& actual,
                                   const std::map<std::string, std::string>& expected) {
    std::ostringstream differences;
    for (const auto& [path, bytes] : expected) {
        const auto found = actual.find(path);
        if (found == actual.end()) {
            differences << "\n  missing: " << path;
        } else if (found->second != bytes) {
            differences << "\n  differs: " << path << " (" << difference(found->second, bytes) << ")";
        }
    }
    // The loop above sees only expected paths, so extra ones need this second pass.
    for (const auto& entry : actual) {
        if (!expected.count(entry.first)) differences << "\n  unexpected: " << entry.first;
    }
    if (differences.str().empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "trees differ:" << differences.str();
}

std::vector<std::string> list_tree(const std::string& root) {
    std::vector<std::string> paths;
    const std::filesystem::path top = std::filesystem::u8path(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
        paths.push_back(std::filesystem::relative(entry.path(), top).generic_u8string());
    }
    // Directory iteration has no set order; sorting makes lists comparable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::string& path) {
    std::ifstream file(std::filesystem::u8path(path), std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

const char* holes_missing(const std::string& folder) {
    constexpr std::uintmax_t size = 16 * 1024 * 1024;
    const std::filesystem::path probe = std::filesystem::u8path(folder) / "hole-probe";
    { std::ofstream(probe, std::ios::binary) << 'x'; }
    // The one-byte probe, closed by now, is stretched to 16 MiB without writing. With holes it
    // takes far less than the 8 MiB threshold; without them, about the full size.
    std::error_code error;
    std::filesystem::resize_file(probe, size, error);
    const bool holes = !error && allocated_size(probe.u8string()) < size / 2;
    // Reusing the error is harmless here, since the verdict is already taken.
    std::filesystem::remove(probe, error);
    return holes ? nullptr : "this file system keeps no holes in a file, or does not say how much of it it keeps";
}

std::uint64_t file_size(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::u8path(path), error);
    // A size of 0 means either an empty file or one that cannot be measured.
    return error ? 0 : size;
}

bool make_dir(const std::string& path) {
    std::error_code error;
    // Also false when the folder already exists; parents are not created.
    return std::filesystem::create_directory(std::filesystem::u8path(path), error);
}

void make_read_only(const std::string& path) {
    using std::filesystem::perms;
    std::error_code ignored;
    // Only the write bits go; the other permissions stay as they were.
    std::filesystem::permissions(std::filesystem::u8path(path),
                                 perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove, ignored);
}

}  // namespace support
