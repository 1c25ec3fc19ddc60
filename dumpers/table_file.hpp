// The character table file: one entry a line, read and checked into a CharacterTable.
//
//   # a comment; blank lines are ignored too
//   41=A          bytes (an even number of hex digits, as stored) and the text they stand for
//   8140=　
//   *FE           a line break (also written FE=\n)
//   /00=<END>     an end token, shown as its label (also \00=...); without one, "/FF"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "character_table.hpp"
#include "diagnostics.hpp"
#include "input.hpp"

namespace dumpers {

struct TableFault {
    std::uint64_t line;  // from 1
    std::string why;
};

struct ReadTable {
    std::optional<CharacterTable> table;
    std::optional<TableFault> fault;  // when set, there is no table
};

// Reads a table file's text: UTF-8, a byte-order mark allowed in front, lines ended by LF
// or CR LF. Refuses the first line that cannot be read (bytes not an even number of hex
// digits, no "=", an empty text, a text that is not UTF-8 or holds a 0 byte, a CR or the
// dump's markup); then the first line whose bytes, or whose text, an earlier line has.
ReadTable read_table(std::string_view file);

// A table file read for a run, and which file it is: an output of the run never replaces it.
struct LoadedTable {
    CharacterTable table;
    frame::FileIdentity identity;
};

// The table at `path`, read and checked; none, reported as the run's failure, when it
// cannot be.
std::optional<LoadedTable> load_table(const std::string& path, frame::Diagnostics& diagnostics);

}  // namespace dumpers
