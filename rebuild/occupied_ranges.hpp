// Byte ranges of an input that something reads, and how many of them a range overlaps:
// how the packers tell whether bytes can be rewritten without changing anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rebuild {

struct ByteRange {
    std::uint64_t begin;
    std::uint64_t end;  // one past the last byte; empty when end <= begin
};

class OccupiedRanges {
public:
    // Empty ranges occupy nothing and are left out.
    void add(ByteRange range);
    // Call once every range is added, before the first count.
    void seal();
    // How many added ranges share at least one byte with `range` (0 for an empty range).
    std::size_t count_overlapping(ByteRange range) const;

private:
    std::vector<std::uint64_t> begins_, ends_;  // sorted separately
};

}  // namespace rebuild
