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
