// Overlap counts by two sorted lists of range ends.
#include "occupied_ranges.hpp"

#include <algorithm>

namespace rebuild {

void OccupiedRanges::add(ByteRange range) {
    if (range.end <= range.begin) return;
    begins_.push_back(range.begin);
    ends_.push_back(range.end);
}

void OccupiedRanges::seal() {
    std::sort(begins_.begin(), begins_.end());
    std::sort(ends_.begin(), ends_.end());
}

// A range [b, e) overlaps [begin, end) when b < end and e > begin. Every range with e <=
// begin also has b < end, so the overlapping ones are those begun before `end` less those
// ended by `begin`.
std::size_t OccupiedRanges::count_overlapping(ByteRange range) const {
    if (range.end <= range.begin) return 0;
    const auto begun = std::lower_bound(begins_.begin(), begins_.end(), range.end) - begins_.begin();
    const auto ended = std::upper_bound(ends_.begin(), ends_.end(), range.begin) - ends_.begin();
    return static_cast<std::size_t>(begun - ended);
}

}  // namespace rebuild
