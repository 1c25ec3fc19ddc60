// CRC-32 as ZIP, PNG and the BPS patch format compute it (reflected, polynomial
// 0xEDB88320, all ones in and out), with the algebra that joins the CRCs of two runs of
// bytes without reading either again: a patch's CRC of a whole output is made from the
// CRCs of its parts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rebuild {

// The CRC of the bytes before these (0 for none) carried on over `count` more.
std::uint32_t crc32_update(std::uint32_t crc, const void* bytes, std::size_t count);

// The CRC of A followed by B, from A's, B's and B's length.
std::uint32_t crc32_combine(std::uint32_t crc_a, std::uint32_t crc_b, std::uint64_t length_b);

// The CRC of the bytes before these carried on over `count` zero bytes, in time that grows
// with the number of bits of `count`: how a hole of a sparse input is counted unread.
std::uint32_t crc32_zeros(std::uint32_t crc, std::uint64_t count);

}  // namespace rebuild
