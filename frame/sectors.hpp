// Sectors: the unit in which the archive and the disc image give positions and sizes.
#pragma once

#include <cstdint>

namespace frame {

constexpr std::uint64_t sector_size = 2048;

}  // namespace frame
