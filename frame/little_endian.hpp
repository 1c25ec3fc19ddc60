// Little-endian fields written back: the words the packers rewrite (sizes, starts, offsets).
#pragma once

#include <cstdint>
#include <string>

namespace frame {

// The four bytes of `value`, least significant first, as the formats store their words.
inline std::string u32le_bytes(std::uint32_t value) {
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}

}  // namespace frame
