// The one place that copies sectors from the input into an output file.
#pragma once

#include <cstdint>

#include "input.hpp"

namespace frame {

constexpr std::uint64_t sector_size = 2048;

// Writes `sectors` × 2048 bytes to `output` (a fresh, empty file): the input's bytes from
// `offset`, and zeros for whatever lies past the input's end. The zeros are not written
// but left as a hole, so a corrupt size costs no time. Returns 0, or the errno of the
// write that failed.
int copy_sectors(const Input& input, std::uint64_t offset, std::uint64_t sectors, int output);

}  // namespace frame
