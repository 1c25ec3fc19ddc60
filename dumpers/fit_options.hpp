// What a run of an inserter asks of the lines of changed strings: --widths, --line-width,
// --lines and --wrap, read and checked.
#pragma once

#include <optional>

#include "character_table.hpp"
#include "diagnostics.hpp"
#include "input.hpp"
#include "request.hpp"
#include "text_fit.hpp"
#include "width_table.hpp"

namespace dumpers {

// --widths FILE, --line-width N, --lines N, --wrap.
inline constexpr frame::Option widths_option =
    frame::value_option("--widths", "FILE", "the path of a width table",
                        "measure the lines of changed strings through the font width table FILE,\n"
                        "                lines HEX=N and default=N, N in pixels (41=6, 8140=12, default=8)");
inline constexpr frame::Option line_width_option =
    frame::value_option("--line-width", "N", "a width",
                        "report each changed string with a line wider than N (pixels with\n"
                        "                --widths, else characters): exit status 1, the output still written");
inline constexpr frame::Option lines_option =
    frame::value_option("--lines", "N", "a number of lines",
                        "the same for a box of more than N lines (the table's end tokens end\n"
                        "                a box)");
inline constexpr frame::Option wrap_option =
    frame::switch_option("--wrap",
                         "break changed strings again at spaces (between characters in a text\n"
                         "                with no spaces) to fit --line-width");

struct FitOptions {
    FitLimits limits;
    std::optional<WidthTable> widths;
    std::optional<frame::FileIdentity> widths_file;  // an output never replaces it
};

// The options of `request`, the width table read; none, reported as the run's failure, when
// a number is not one, the table cannot be read, --widths or --wrap comes without
// --line-width, or --wrap has no line break to write (a `table` without one).
std::optional<FitOptions> load_fit_options(const frame::Request& request, const CharacterTable* table,
                                           frame::Diagnostics& diagnostics);

}  // namespace dumpers
