// A font's width table: how wide the game draws each character, for lines measured
// against the width of its text box.
//
//   # a comment; blank lines are ignored too
//   41=6          bytes (a character table's entry, or a single byte) and their width in pixels
//   8140=12
//   default=8     the width of any character not listed
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "diagnostics.hpp"
#include "input.hpp"
#include "request.hpp"
#include "table_file.hpp"

namespace dumpers {

struct ReadWidths;

class WidthTable {
public:
    // The width of the character stored as `bytes`: its line's, else the default; none
    // when the table has neither.
    std::optional<std::uint32_t> width_of(std::string_view bytes) const {
        const auto found = widths_.find(std::string(bytes));
        if (found != widths_.end()) return found->second;
        return default_;
    }

private:
    friend ReadWidths read_widths(std::string_view file);
    std::unordered_map<std::string, std::uint32_t> widths_;
    std::optional<std::uint32_t> default_;
};

struct ReadWidths {
    std::optional<WidthTable> table;
    std::optional<TableFault> fault;  // when set, there is no table
};

// Reads a width table file, its text as a character table's is (UTF-8, or UTF-16 with its
// byte-order mark), lines ended by LF or CR LF. Refuses the first line that cannot be read
// (no "=", bytes not an even number of hex digits, a width that is not a whole number of
// pixels), then the first whose bytes, or whose default, an earlier line gives.
ReadWidths read_widths(std::string_view file);

// The width table of --widths, checked, and its file's identity (an output never replaces
// it); none, reported as the run's failure, when it cannot be read.
using LoadedWidths = LoadedFile<WidthTable>;
std::optional<LoadedWidths> load_widths(const std::string& path, frame::Diagnostics& diagnostics);

}  // namespace dumpers
