// Where a packer puts its changed files: in place over an entry's old sectors when they
// fit and nothing else read lies there, otherwise after the end of the input and of every
// entry's data. The rest of a file's last sector is zeros; so are the freed sectors of a
// file that shrank in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "input.hpp"
#include "occupied_ranges.hpp"
#include "rebuilt_output.hpp"

namespace rebuild {

// A folder file whose bytes differ from its entry's extraction.
struct ChangedFile {
    std::size_t entry;  // into the packer's entries
    const frame::InputSource* data;
};

struct PlacedFile {
    std::size_t entry;
    bool moved;
    std::uint64_t start;  // its new start sector, as its entry counts it
    std::uint32_t sectors;
};

// A changed file that fits neither in place nor after the end, and why.
struct UnplacedFile {
    std::size_t entry;
    const char* why;
};

// Whole sectors for `bytes`, rounded up.
std::uint64_t sectors_for(std::uint64_t bytes);

// Whether `sectors` new sectors fit over an entry's `old_sectors` at `data_at`: no more of
// them, a size field of its own to say so when fewer (`size_field_alone`), and nothing of
// `occupied` there but the entry's own data.
bool fits_in_place(const OccupiedRanges& occupied, std::uint64_t data_at, std::uint64_t old_sectors,
                   std::uint64_t sectors, bool size_field_alone);

// Whether a count of sectors, or a sector's number, fits the formats' 32-bit fields.
constexpr bool fits_32_bits(std::uint64_t sectors) { return sectors <= 0xFFFFFFFFu; }

// Why a file of `sectors` sectors moved after the end, to the sector `start` as its entry
// counts it, cannot be told by the entry's 32-bit size and start, or null when it can.
// `start_too_far`: the format's words for a start past them.
const char* beyond_32_bit_fields(std::uint64_t sectors, std::uint64_t start, const char* start_too_far);

// Builds the output's pieces as files are placed, in the order given.
class FilePlacer {
public:
    // `data_end`: one past the end of every entry's data, which may lie past the input.
    FilePlacer(std::uint64_t input_size, std::uint64_t data_end);

    // The file over the entry's old sectors, zeros after it up to their end.
    void put_in_place(std::uint64_t data_at, std::uint64_t old_sectors, const frame::InputSource& file);
    // The first whole sector past the input, every entry's data and the files moved so far:
    // where the next moved file goes.
    std::uint64_t next_sector() const { return next_sector_; }
    // The file at next_sector(), which then moves past it.
    void put_at_end(const frame::InputSource& file);
    // Bytes of a field rewritten.
    void put_field(std::uint64_t at, std::string bytes);

    // The output's size and its growth in whole sectors, as placed so far.
    std::uint64_t output_size() const { return output_end_; }
    std::uint64_t grown_sectors() const { return sectors_for(output_end_) - sectors_for(input_size_); }
    // The pieces by position, and the output's size.
    RebuiltOutput finish();

private:
    void put_data(std::uint64_t at, const frame::InputSource& file);

    const std::uint64_t input_size_;
    std::uint64_t output_end_;
    std::uint64_t next_sector_;
    RebuiltOutput output_;
};

}  // namespace rebuild
