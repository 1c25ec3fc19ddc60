// The windowed little-endian reader.
#include "byte_reader.hpp"

#include <algorithm>
#include <cstring>

namespace frame {

// A small input needs no more window than its own size.
ByteReader::ByteReader(const Input& input)
    : input_(input),
      size_(input.size()),
      window_capacity_(static_cast<std::size_t>(std::min<std::uint64_t>(window_size, input.size()))) {
    own_window_ = make_page_buffer(window_capacity_);
    window_ = own_window_[0].bytes;
}

// The reader's own buffer stays unallocated here, and no more of the caller's memory is used than
// the input could fill.
ByteReader::ByteReader(const Input& input, unsigned char* window, std::size_t window_bytes)
    : input_(input),
      size_(input.size()),
      window_(window),
      window_capacity_(static_cast<std::size_t>(std::min<std::uint64_t>(window_bytes, input.size()))) {}

std::size_t ByteReader::refill(std::uint64_t position) {
    window_start_ = position;
    // The subtraction is unsigned, so a position beyond the end would wrap. With a full 65536-byte
    // window on a 100000-byte input, position 90000 gives a length of 10000.
    window_length_ = static_cast<std::size_t>(std::min<std::uint64_t>(window_capacity_, size_ - position));
    if (const Status read = input_.read_at(position, window_, window_length_); !read) {
        read_error_ = read.error();
        // The buffer's old contents may be partly overwritten by now, so an empty window keeps
        // later reads from being served from it.
        window_length_ = 0;
    }
    return window_length_;
}

Status ByteReader::load(std::uint64_t position) {
    // At or past the end there is nothing to read, which counts as success; before it, a refill of
    // 0 bytes can only mean a failed read.
    if (position >= size_ || refill(position) > 0) return {};
    const int error = read_error_;
    // Cleared so that fault() does not later blame this read for a field that is merely cut off.
    read_error_ = 0;
    return failure(error, {}, "read");
}

const unsigned char* ByteReader::field(std::size_t count) {
    if (ended_ || !holds(position_, count)) {
        ended_ = true;
        return nullptr;
    }
    // A field must lie whole in the window. Four bytes at 65534 in a window of 65536 from 0 end at
    // 65538, so the window is moved to start at 65534.
    const bool in_window = position_ >= window_start_ && position_ - window_start_ + count <= window_length_;
    if (!in_window && refill(position_) == 0) {
        ended_ = true;
        return nullptr;
    }
    const unsigned char* bytes = window_ + (position_ - window_start_);
    position_ += count;
    return bytes;
}

void ByteReader::skip(std::uint64_t count) {
    // Skipping exactly to the end of the input is allowed; only one byte more ends the cursor,
    // which then stays put.
    if (ended_ || !holds(position_, count)) {
        ended_ = true;
        return;
    }
    position_ += count;
}

std::uint8_t ByteReader::u8() {
    const unsigned char* bytes = field(1);
    return bytes ? bytes[0] : 0;
}

std::uint16_t ByteReader::u16le() {
    const unsigned char* bytes = field(2);
    return bytes ? static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8) : 0;
}

std::int16_t ByteReader::s16le() { return static_cast<std::int16_t>(u16le()); }

std::uint32_t ByteReader::u32le() {
    const unsigned char* bytes = field(4);
    if (!bytes) return 0;
    // Each byte is widened before its shift, since a top byte of 80 or more shifted as an int
    // would reach the sign bit.
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

std::string ByteReader::name(std::size_t width) {
    const unsigned char* bytes = field(width);
    if (!bytes) return {};
    const void* zero = std::memchr(bytes, 0, width);
    // The cursor has already passed the full width, so the next field starts in the right place
    // however short the name is.
    const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const unsigned char*>(zero) - bytes) : width;
    return std::string(reinterpret_cast<const char*>(bytes), length);
}

Result<std::string_view> ByteReader::window_from(std::uint64_t position) {
    if (held_from(position).empty() && refill(position) == 0) {
        const int error = read_error_;
        read_error_ = 0;  // a failure of this view is not the cursor's
        return failure(error);
    }
    return held_from(position);
}

}  // namespace frame
