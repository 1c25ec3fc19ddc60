// The two script formats as the string tests see them: each one's reader and builder, and
// where the string table of a script's first block (at byte 64) keeps what tests overwrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "bin_script.hpp"
#include "ctd_script.hpp"
#include "fixtures.hpp"

namespace support {

struct ScriptFormatCase {
    const char* name;
    const dumpers::ScriptFormat* format;
    std::string (*make)(const std::vector<fixtures::Block>&, fixtures::BlockLayout, fixtures::StringOrder);
    // Where the offset of string `j` of the first block is kept.
    std::uint64_t (*offset_at)(std::uint64_t j);
    // For a first block of `strings` strings: the offset that leads to its first string's
    // first byte, and where that byte lies from the block's start.
    std::uint32_t (*first_offset)(std::size_t strings);
    std::uint64_t (*first_string)(std::size_t strings);

    std::string script(const std::vector<fixtures::Block>& blocks, fixtures::BlockLayout layout,
                       fixtures::StringOrder order = fixtures::StringOrder::table) const {
        return make(blocks, layout, order);
    }
};

// A .bin block: a 16-byte header, then 8-byte entries whose second word is the offset,
// from the block, of the string; the strings follow the table.
inline const ScriptFormatCase bin_case{"bin",
                                       &dumpers::bin_format,
                                       fixtures::make_bin,
                                       [](std::uint64_t j) { return 64 + 16 + 8 * j + 4; },
                                       [](std::size_t n) { return static_cast<std::uint32_t>(16 + 8 * n); },
                                       [](std::size_t n) { return std::uint64_t{16 + 8 * n}; }};
// A .ctd block: a 16-byte header, then 4-byte offsets from the text base, which is where
// the strings start, after the table.
inline const ScriptFormatCase ctd_case{"ctd",
                                       &dumpers::ctd_format,
                                       fixtures::make_ctd,
                                       [](std::uint64_t j) { return 64 + 16 + 4 * j; },
                                       [](std::size_t) { return std::uint32_t{0}; },
                                       [](std::size_t n) { return std::uint64_t{16 + 4 * n}; }};

inline void PrintTo(const ScriptFormatCase& f, std::ostream* out) { *out << f.name; }

}  // namespace support
