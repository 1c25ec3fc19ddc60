// The one input file of a run: a fixed-size byte range read by position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace frame {

class Input {
public:
    virtual ~Input() = default;

    // Size in bytes, taken once when the input was opened.
    virtual std::uint64_t size() const = 0;

    // Reads up to `count` bytes at `position` into `destination`; returns how many were
    // read. Fewer than asked means the input ended there (or could not be read further).
    virtual std::size_t read_at(std::uint64_t position, void* destination,
                                std::size_t count) const = 0;

    // The open file descriptor, for kernel-side copies; -1 for inputs held in memory.
    virtual int descriptor() const { return -1; }
};

// A file opened for reading only: no tool writes to its input, so a read-only game file
// (as copied from a disc) is processed like any other. Returns null with `error` set to an
// errno value when the path cannot be opened as a seekable file.
std::unique_ptr<Input> open_input(const std::string& path, int& error);

// Whether `file` is the file that open_input opened in this run.
bool is_open_input(const struct stat& file);

// Bytes held in memory, for tests and fuzzers. The bytes must outlive the input.
class MemoryInput final : public Input {
public:
    explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t read_at(std::uint64_t position, void* destination,
                        std::size_t count) const override;

private:
    std::string_view bytes_;
};

}  // namespace frame
