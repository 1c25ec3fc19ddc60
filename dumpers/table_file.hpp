// The character table file: one entry a line, read and checked into a CharacterTable.
//
//   # a comment; blank lines are ignored too
//   41=A          bytes (an even number of hex digits, as stored) and the text they stand for
//   8140=　
//   C1=A          another byte value of a text: read as it; a changed text is written as its first line
//   *FE           a line break (also written FE=\n)
//   *7E=<nl>      a line break shown as its label followed by the break
//   /00=<END>     an end token, shown as its label (also \00=...); without one, "/FF"
//   01, 01=       bytes alone: a placeholder, no entry
//   00=<end>      the single byte 00 ends every string, so an entry of it is no entry
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "character_table.hpp"
#include "code_page.hpp"
#include "diagnostics.hpp"
#include "input.hpp"
#include "request.hpp"
#include "table_text.hpp"
#include "whole_file.hpp"

namespace dumpers {

struct TableFault {
    std::uint64_t line;  // from 1
    std::string why;
};

struct ReadTable {
    std::optional<CharacterTable> table;
    std::optional<TableFault> fault;  // when set, there is no table
};

// A piece of a table's line quoted for a message: at most 80 bytes of it, then its length.
std::string quoted_part(std::string_view part);
// Why a line of a table cannot be read.
struct LineFault {
    std::string why;
};
// The bytes a table's line writes in hex (an even number of digits), or why they cannot be read.
std::variant<std::string, LineFault> hex_bytes(std::string_view hex);

// The lines of a table file, character or width table alike: its text as table_text gave it
// (`read`, of `file`), lines ended by LF or CR LF, blank lines and comments ("#" first)
// passed over. `each` gets every other line with its number, from 1; the first fault it
// gives ends the walk as that line's, as does a text table_text refused. The lines are
// views of `read`'s text or of `file`, which the caller keeps for as long as it keeps them:
// a character table's entries point into them until the table is made.
using TableLine = std::function<std::optional<LineFault>(std::string_view line, std::uint64_t number)>;
std::optional<TableFault> each_table_line(const TableText& read, std::string_view file, const TableLine& each);
// A text made for the walk alone would be gone before the views of its lines.
std::optional<TableFault> each_table_line(const TableText&& read, std::string_view file,
                                          const TableLine& each) = delete;

// Reads a table file: its text as table_text takes it (UTF-8, UTF-16 with a byte-order mark,
// or in `encoding`), lines ended by LF or CR LF. Refuses the first line that cannot be read
// (bytes not an even number of hex digits, no "=" after text that is not bytes, a text that
// holds a 0 byte, a CR or the dump's markup); then the first line whose bytes an earlier
// line has.
ReadTable read_table(std::string_view file, const std::optional<frame::CodePage>& encoding = std::nullopt);

// A table file read for a run, and which file it is: an output of the run never replaces it.
template <typename Table>
struct LoadedFile {
    Table table;
    frame::FileIdentity identity;
};
using LoadedTable = LoadedFile<CharacterTable>;

// The table file at `path` read whole and parsed by `parse` (which gives its table, or the
// fault of the first line it cannot read); none, reported as the run's failure, when it
// cannot be read.
template <typename Table, typename Parse>
std::optional<LoadedFile<Table>> load_table_file(const std::string& path, const Parse& parse,
                                                 frame::Diagnostics& diagnostics) {
    const frame::Result<WholeFile> file = read_whole(path);
    if (!file) {
        diagnostics.fail(file.failure());
        return std::nullopt;
    }
    auto read = parse(std::string_view(file->text));
    if (read.fault) {
        const std::string line = read.fault->line == 0 ? "" : ": line " + std::to_string(read.fault->line);
        diagnostics.fail(frame::quoted(path) + line, read.fault->why);
        return std::nullopt;
    }
    return LoadedFile<Table>{std::move(*read.table), file->identity};
}

// The table of --table, read in the encoding --table-encoding names if any, and checked;
// none, reported as the run's failure, when it cannot be (or there is no --table).
[[nodiscard]] std::optional<LoadedTable> load_table(const frame::Request& request, frame::Diagnostics& diagnostics);

}  // namespace dumpers
