// Placing changed files: the pieces laid over the input's copy.
#include "placement.hpp"

#include <algorithm>

#include "sectors.hpp"

namespace rebuild {

// Zero bytes take no sector and a single byte takes one.
std::uint64_t sectors_for(std::uint64_t bytes) { return (bytes + frame::sector_size - 1) / frame::sector_size; }

// An entry with no sectors has an empty range, so no overlap is expected there; otherwise exactly
// one is, the entry's own. A second overlap means that other data shares the sectors and would be
// overwritten. An equal sector count passes without a size field of its own, a smaller one does
// not.
bool fits_in_place(const OccupiedRanges& occupied, std::uint64_t data_at, std::uint64_t old_sectors,
                   std::uint64_t sectors, bool size_field_alone) {
    const std::size_t own_data = old_sectors > 0 ? 1 : 0;
    return sectors <= old_sectors && (sectors == old_sectors || size_field_alone) &&
           occupied.count_overlapping({data_at, data_at + old_sectors * frame::sector_size}) == own_data;
}

// The size is tested first, so a file that breaks both limits is reported as too large.
const char* beyond_32_bit_fields(std::uint64_t sectors, std::uint64_t start, const char* start_too_far) {
    if (!fits_32_bits(sectors)) return "it is too large for a 32-bit size in sectors";
    if (!fits_32_bits(start)) return start_too_far;
    return nullptr;
}

// The output's end starts at the input's size even when `data_end` lies beyond it: the output
// grows only when a file is placed past the input, while the next free sector already clears both.
FilePlacer::FilePlacer(std::uint64_t input_size, std::uint64_t data_end)
    : input_size_(input_size), output_end_(input_size), next_sector_(sectors_for(std::max(input_size, data_end))) {}

void FilePlacer::put_data(std::uint64_t at, const frame::InputSource& file) {
    // An empty file adds no piece, though its old sectors are still zeroed by put_in_place.
    if (file.size() > 0) output_.pieces.push_back({at, file.size(), &file, {}});
    // Growth is counted in whole sectors from `at`, so the last sector's padding belongs to the
    // output. A file that ends inside the input leaves the end alone.
    if (at + file.size() > input_size_) {
        output_end_ = std::max(output_end_, at + sectors_for(file.size()) * frame::sector_size);
    }
}

void FilePlacer::put_in_place(std::uint64_t data_at, std::uint64_t old_sectors, const frame::InputSource& file) {
    put_data(data_at, file);
    // Zeros matter only inside the input: past its end, what is not written reads as zeros.
    const std::uint64_t begin = data_at + file.size();
    const std::uint64_t end = std::min(data_at + old_sectors * frame::sector_size, input_size_);
    if (begin < end) output_.pieces.push_back({begin, end - begin, nullptr, {}});
}

void FilePlacer::put_at_end(const frame::InputSource& file) {
    put_data(next_sector_ * frame::sector_size, file);
    // An empty file takes no sector, so the next file gets the same start.
    next_sector_ += sectors_for(file.size());
}

void FilePlacer::put_field(std::uint64_t at, std::string bytes) {
    // The length is taken before the string is moved into the piece.
    const std::uint64_t length = bytes.size();
    output_.pieces.push_back({at, length, nullptr, std::move(bytes)});
}

RebuiltOutput FilePlacer::finish() {
    // Files and fields are placed in whatever order the packer calls for, while patched_output
    // needs the pieces by position.
    std::sort(output_.pieces.begin(), output_.pieces.end(), [](const Piece& a, const Piece& b) { return a.at < b.at; });
    output_.size = output_end_;
    // The pieces are moved out, so finish() is the last call on a placer.
    return std::move(output_);
}

}  // namespace rebuild
