// Little-endian fields read from an input through a buffered window, with a clear end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "errors.hpp"
#include "input.hpp"
#include "page_buffer.hpp"

namespace frame {

// A cursor over an input. A read whose field does not lie wholly inside the input, or
// could not be read, yields 0 (or an empty name), leaves the position where it was and
// marks the cursor as ended; later reads fail the same way until the next seek. A record
// is therefore read straight down and checked once with ended(), and fault() tells why.
//
// Reads are served from a window of the input, refilled only when a field falls outside
// it, so a walk over a table costs one system call per window, not per field.
class ByteReader {
public:
    // How much of the input is held at a time, unless the caller gives another window.
    static constexpr std::size_t window_size = 64 * 1024;

    explicit ByteReader(const Input& input);
    // The window is the caller's `window_bytes` bytes at `window`, which must outlive the
    // reader: for a large window used now and then, whose memory is kept between uses.
    ByteReader(const Input& input, unsigned char* window, std::size_t window_bytes);
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;

    const Input& input() const { return input_; }

    std::uint64_t size() const { return size_; }
    std::uint64_t tell() const { return position_; }
    bool ended() const { return ended_; }
    // Why the cursor ended: error_cut_off when a field lay past the end of the input, or
    // the error of the read that failed; 0 while it has not ended.
    int fault() const { return ended_ ? (read_error_ ? read_error_ : error_cut_off) : 0; }
    // The error of a read that failed since the last seek, or 0.
    int read_error() const { return read_error_; }

    // Whether `count` bytes at `position` lie wholly inside the input.
    bool holds(std::uint64_t position, std::uint64_t count) const {
        return count <= size_ && position <= size_ - count;
    }

    void seek(std::uint64_t position) {
        position_ = position;
        ended_ = false;
        read_error_ = 0;
    }
    void skip(std::uint64_t count);

    // Fills the window from `position` (inside the input), so that reads of what follows it,
    // up to the window's size, need no other read of the input. A failed read fails it, and
    // does not end the cursor.
    Status load(std::uint64_t position);
    // The bytes the window holds from `position` (inside the input) to its end, the window
    // moved there first when it does not hold `position`: for readers of runs longer than a
    // field, valid until the next read. A failed read fails it, and does not end the cursor.
    Result<std::string_view> window_from(std::uint64_t position);
    // What the window holds from `position` now, without reading: empty when it holds none.
    std::string_view held_from(std::uint64_t position) const {
        if (position < window_start_ || position - window_start_ >= window_length_) return {};
        return {reinterpret_cast<const char*>(window_) + (position - window_start_),
                window_length_ - static_cast<std::size_t>(position - window_start_)};
    }

    std::uint8_t u8();
    std::uint16_t u16le();
    std::int16_t s16le();
    std::uint32_t u32le();
    // The bytes before the first 0 of a fixed-width field (all of them when it holds none).
    std::string name(std::size_t width);

private:
    // The `count` bytes at the cursor, or null (and ended) when they are not all there.
    const unsigned char* field(std::size_t count);
    // Makes the window start at `position` (inside the input); returns how many bytes it
    // then holds, 0 after a failed read (kept in read_error_).
    std::size_t refill(std::uint64_t position);

    const Input& input_;
    std::uint64_t size_;
    std::uint64_t position_ = 0;
    bool ended_ = false;
    int read_error_ = 0;
    PageBuffer own_window_;  // unless the caller gave one
    unsigned char* window_;
    std::size_t window_capacity_;
    std::uint64_t window_start_ = 0;
    std::size_t window_length_ = 0;
};

}  // namespace frame
