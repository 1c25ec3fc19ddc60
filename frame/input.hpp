// The one input file of a run: a fixed-size byte range read by position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "result.hpp"

namespace frame {

// Which file an open file is, so that no output of a run can replace its input: device
// and inode on POSIX, volume serial number and file index on Windows.
struct FileIdentity {
    bool known = false;
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool same_as(const FileIdentity& other) const {
        return known && other.known && volume == other.volume && file == other.file;
    }
};

class Input {
public:
    virtual ~Input() = default;

    // Size in bytes, taken once when the input was opened.
    virtual std::uint64_t size() const = 0;

    // Reads exactly `count` bytes at `position`, all of which lie inside size(). Fails with
    // the error that stopped it ("read"): a system error, or error_input_shrank when the file
    // ended early. A failed read is never taken for the end of the input.
    virtual Status read_at(std::uint64_t position, void* destination, std::size_t count) const = 0;

    virtual FileIdentity identity() const { return {}; }
    // How many names the file has (hard links), as the system tells it now; 1 where it
    // cannot tell. A file of a folder with more than one may be a name of a file outside it.
    virtual std::uint64_t links() const { return 1; }

    // Where the input may next hold data at or after `position` (inside size()): holes,
    // which read as zeros, are passed over; size() when only holes follow. An input that
    // cannot tell gives `position`.
    virtual std::uint64_t data_from(std::uint64_t position) const { return position; }
    // Where the data at `position` ends: the next hole, or size(). An input that cannot
    // tell gives size().
    virtual std::uint64_t hole_from(std::uint64_t) const { return size(); }
};

// What a tool takes as its input, named where a folder is given instead: a user who drops
// the folder korbex made onto korpack learns what to drop.
struct InputKind {
    const char* noun;       // "the archive"
    const char* extension;  // ".dat"; empty where the name of such a file tells nothing
};

// A file opened for reading only: no tool writes to its input, so a read-only game file
// (as copied from a disc) is processed like any other. Fails when the path cannot be
// opened as a seekable file.
Result<std::unique_ptr<Input>> open_input(const std::string& path);

// A file that is opened only while it is read, so that a run reading thousands of them
// holds one open at a time.
class InputSource {
public:
    virtual ~InputSource() = default;
    // Its size when it was first looked at.
    virtual std::uint64_t size() const = 0;
    // The file, of that size; fails with error_file_changed when it is no longer the file
    // that was looked at.
    virtual Result<std::unique_ptr<Input>> open() const = 0;
};

// Bytes held in memory, for tests and fuzzers. The bytes must outlive the input.
class MemoryInput final : public Input, public InputSource {
public:
    explicit MemoryInput(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    Status read_at(std::uint64_t position, void* destination, std::size_t count) const override;
    Result<std::unique_ptr<Input>> open() const override { return std::make_unique<MemoryInput>(bytes_); }

private:
    std::string_view bytes_;
};

}  // namespace frame
