// What the POSIX files of the platform layer share: descriptors and the input file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sys/stat.h>

#include "input.hpp"
#include "output.hpp"

namespace frame::posix {

// An open file descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() { close(); }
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

// The input as a file, so that copies can be made in the kernel.
class FileInput final : public Input {
public:
    // `sparse`: the file holds fewer blocks than its size needs, so it may have holes worth
    // asking for; a file without is never asked, which costs a plain copy nothing.
    FileInput(Descriptor file, std::uint64_t size, FileIdentity identity, bool sparse)
        : file_(std::move(file)), size_(size), identity_(identity), sparse_(sparse) {}

    std::uint64_t size() const override { return size_; }
    Status read_at(std::uint64_t position, void* destination, std::size_t count) const override;
    FileIdentity identity() const override { return identity_; }
    std::uint64_t links() const override;
    std::uint64_t data_from(std::uint64_t position) const override;
    std::uint64_t hole_from(std::uint64_t position) const override;
    int descriptor() const { return file_.get(); }

private:
    Descriptor file_;
    std::uint64_t size_;
    FileIdentity identity_;
    bool sparse_;
};

// The input over an open `file` whose status is `status`: refused (EISDIR, ESPIPE) unless
// it is a file whose size is known.
Result<std::unique_ptr<Input>> file_input(Descriptor file, const struct stat& status);

// Writes all `count` bytes at byte `position`, leaving the descriptor's own position where
// it was; returns 0 or the errno of the write that failed.
int write_all_at(int descriptor, std::uint64_t position, const char* bytes, std::size_t count);

// Writes `length` bytes of `input` from `offset` into `output` at byte `at`, leaving the
// descriptor's own position where it was. What lies past the input's end (or after a failed
// read) is not written: past the file's end it reads as zeros, the file extended over it.
FillResult copy_bytes(const Input& input, std::uint64_t offset, std::uint64_t length, int output, std::uint64_t at);

}  // namespace frame::posix
