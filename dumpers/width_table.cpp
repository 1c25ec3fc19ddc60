// Reading a font's width table.
#include "width_table.hpp"

#include <algorithm>
#include <variant>

#include "table_text.hpp"
#include "whole_file.hpp"

namespace dumpers {
namespace {

// Turns lines of the form HEX=N or default=N into a WidthTable. read_widths decodes the file to
// text, then checks its lines in a callback that fills the table as it goes and returns a fault
// for a line it refuses; a fault means no table comes back. load_widths gives read_widths to the
// shared file loader.
constexpr std::string_view default_key = "default";
constexpr std::uint32_t widest = 1000000;  // pixels: more is no font's

// The width written `text`, or none.
std::optional<std::uint32_t> width_number(std::string_view text) {
    // The length test comes before the conversion: seven digits are as many as 1000000 has, so
    // stoul gets no number too large for it. 1000001 passes here and is refused below.
    if (text.empty() || text.size() > 7 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::uint32_t width = static_cast<std::uint32_t>(std::stoul(std::string(text)));
    if (width > widest) return std::nullopt;
    return width;
}

}  // namespace

ReadWidths read_widths(std::string_view file) {
    // No encoding is passed, so a width file in a code page is refused.
    const TableText read = table_text(file, std::nullopt);
    WidthTable table;
    std::unordered_map<std::string, std::uint64_t> line_of;  // of each bytes given
    std::uint64_t default_line = 0;
    const std::optional<TableFault> fault =
        each_table_line(read, file, [&](std::string_view line, std::uint64_t number) -> std::optional<LineFault> {
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos) return LineFault{"no \"=\" between the bytes and their width"};
            const std::string_view key = line.substr(0, equals), value = line.substr(equals + 1);
            const std::optional<std::uint32_t> width = width_number(value);
            if (!width) {
                return LineFault{quoted_part(value) + " is not a width: a whole number of pixels, at most " +
                                 std::to_string(widest)};
            }
            if (key == default_key) {
                // 0 stands for no default so far, which works because lines are numbered from 1.
                if (default_line != 0)
                    return LineFault{"the default width is given already, at line " + std::to_string(default_line)};
                default_line = number;
                table.default_ = width;
                return std::nullopt;
            }
            std::variant<std::string, LineFault> read_bytes = hex_bytes(key);
            if (LineFault* refused = std::get_if<LineFault>(&read_bytes)) {
                return LineFault{refused->why + " (a line is HEX=N, or default=N)"};
            }
            std::string& bytes = std::get<std::string>(read_bytes);
            // Keyed by the decoded bytes, so two spellings of the same bytes clash. This copies
            // bytes, so it must stay before the move into widths_ below.
            const auto [earlier, added] = line_of.emplace(bytes, number);
            if (!added) return LineFault{"its bytes have a width already, at line " + std::to_string(earlier->second)};
            table.widths_.emplace(std::move(bytes), *width);
            return std::nullopt;
        });
    if (fault) return {std::nullopt, fault};
    return {std::move(table), std::nullopt};
}

std::optional<LoadedWidths> load_widths(const std::string& path, frame::Diagnostics& diagnostics) {
    return load_table_file<WidthTable>(path, read_widths, diagnostics);
}

}  // namespace dumpers
