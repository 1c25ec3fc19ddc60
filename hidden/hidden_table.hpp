// The disc image's table of hidden files: 144 entries of 32 bytes at byte 1,189,888
// (sector 581), with no count and no terminator. An entry: name[16] (up to its first 0
// byte), start sector, size in sectors (little-endian 32-bit words), 8 unread bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "byte_reader.hpp"
#include "diagnostics.hpp"
#include "input.hpp"
#include "result.hpp"

namespace hidden {

// What vimlorn and vimpack take, named where a folder is given instead; an image's name
// may end in anything.
constexpr frame::InputKind image_input{"the disc image", ""};

constexpr std::uint64_t table_at = 1189888;
constexpr std::uint32_t entry_count = 144;
constexpr std::uint64_t entry_size = 32;
constexpr std::uint64_t table_end = table_at + entry_count * entry_size;  // 1,194,496
// An entry's fields, from its first byte.
constexpr std::size_t name_width = 16;
constexpr std::uint64_t start_field_at = 16;
constexpr std::uint64_t size_field_at = 20;

struct HiddenEntry {
    std::uint32_t number;  // from 1
    std::string name;
    std::uint64_t data_at;  // start × 2048, from this entry alone, in 64 bits
    std::uint32_t sectors;
};

// All 144 entries in table order.
using HiddenTable = std::vector<HiddenEntry>;

// Fails with error_cut_off when the input is too short to hold the table, or with the error
// of a read that failed.
frame::Result<HiddenTable> read_hidden_table(frame::ByteReader& reader);

// The table of the image `input`, read whole; or none, once the run is told why (an image
// too short to hold it, a failed read) with `input_path` named.
[[nodiscard]] std::optional<HiddenTable> read_image_table(const frame::Input& input, const std::string& input_path,
                                                          frame::Diagnostics& diagnostics);

}  // namespace hidden
