// How outputs are created: files and folders on disk, each made relative to a folder held
// open, files created or truncated, the input itself never replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "input.hpp"

namespace frame {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor();
    Descriptor(Descriptor&& other) noexcept : descriptor_(other.release()) {}
    Descriptor& operator=(Descriptor&&) = delete;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return descriptor_; }
    explicit operator bool() const { return descriptor_ >= 0; }
    int release() {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        return descriptor;
    }
    // Closes now; returns 0 or the errno of a failed close (a late write error).
    int close();

private:
    int descriptor_;
};

// Writes all `count` bytes; returns 0 or the errno of the write that failed.
int write_all(int descriptor, const char* bytes, std::size_t count);

// Creates the file `name` in `directory` (a descriptor, or AT_FDCWD), or truncates it if it
// exists, for writing. Returns an invalid descriptor with `error` set on failure; the input
// file itself is never truncated (error_output_is_input).
Descriptor create_output(int directory, const std::string& name, int& error);

// A file an extractor fills.
class OutputFile {
public:
    virtual ~OutputFile() = default;
    // Writes `sectors` whole sectors of `input` from byte `offset`; returns 0 or an errno.
    virtual int fill(const Input& input, std::uint64_t offset, std::uint64_t sectors) = 0;
};

// A folder an extractor creates files and folders in. The disk one is below; tests and
// fuzzers use recording ones.
class OutputFolder {
public:
    explicit OutputFolder(std::string path) : path_(std::move(path)) {}
    virtual ~OutputFolder() = default;

    // The folder's path as shown in messages.
    const std::string& path() const { return path_; }
    std::string path_of(const std::string& name) const { return path_ + "/" + name; }

    // Creates the folder `name` inside this one, or enters it if it exists.
    virtual std::unique_ptr<OutputFolder> folder(const std::string& name, int& error) = 0;
    // Writes all `count` bytes; returns 0 or the errno of the write that failed.
int write_all(int descriptor, const char* bytes, std::size_t count);

// Creates the file `name` inside this one, or truncates it if it exists.
    virtual std::unique_ptr<OutputFile> file(const std::string& name, int& error) = 0;

private:
    std::string path_;
};

// The folder at `path` on disk (relative to the working directory), created if missing.
std::unique_ptr<OutputFolder> open_output_folder(const std::string& path, int& error);

}  // namespace frame
