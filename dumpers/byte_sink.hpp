// Where a text dump goes: a buffered file, or memory in tests and fuzzers.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "copy_buffer.hpp"
#include "output.hpp"

namespace dumpers {

// A sink with its buffer in view, so that the common write (a marker, a short string) is
// an inline copy; only a write that does not fit goes through the virtual overflow().
class ByteSink {
public:
    virtual ~ByteSink() = default;

    void write(std::string_view bytes) {
        if (bytes.size() <= static_cast<std::size_t>(end_ - next_)) {
            if (!bytes.empty()) std::memcpy(next_, bytes.data(), bytes.size());  // may hold no pointer
            next_ += bytes.size();
        } else {
            overflow(bytes);
        }
    }

    // The first write that failed; later writes are dropped.
    const frame::Status& status() const { return status_; }

protected:
    // Takes `bytes`, which do not fit in [next_, end_): empties the buffer, or keeps them.
    virtual void overflow(std::string_view bytes) = 0;

    char* next_ = nullptr;
    char* end_ = nullptr;
    frame::Status status_;
};

// Keeps everything written, in `text`.
class StringSink final : public ByteSink {
public:
    std::string text;

protected:
    void overflow(std::string_view bytes) override { text.append(bytes); }
};

// Writes to an output file in large pieces. The first failure is kept: later writes are
// dropped, and finish() reports it.
class FileWriter final : public ByteSink {
public:
    static constexpr std::size_t buffer_size = frame::file_piece_size;

    explicit FileWriter(frame::OutputFile& file);
    // Writes what is buffered and closes the file; fails with the first failure.
    frame::Status finish();

protected:
    void overflow(std::string_view bytes) override;

private:
    void flush();

    frame::OutputFile& file_;
    std::unique_ptr<char[]> buffer_;
};

}  // namespace dumpers
