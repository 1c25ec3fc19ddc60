// Reading the options that fit changed strings to the game's text box.
#include "fit_options.hpp"

#include <algorithm>

namespace dumpers {
namespace {

// A whole number above 0 of at most 9 digits, or none.
std::optional<std::uint64_t> count_of(const std::string& text) {
    // These checks keep stoull from throwing: it gets at least one digit and at most 999999999.
    // Signs and spaces are refused, and so are ten digits even with leading zeros, while "007"
    // reads as 7.
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::uint64_t value = std::stoull(text);
    // Tested on the value, since "000" passes the digit check too.
    if (value == 0) return std::nullopt;
    return value;
}

bool read_count(const char* option, const std::string* given, std::optional<std::uint64_t>& value,
                frame::Diagnostics& diagnostics) {
    // An option not given is no failure: `value` stays empty, which means no limit. False is
    // returned only after the fault has been reported.
    if (!given) return true;
    value = count_of(*given);
    if (!value) diagnostics.fail(std::string(option) + " " + frame::quoted(*given), "not a whole number above 0");
    return value.has_value();
}

}  // namespace

std::optional<FitOptions> load_fit_options(const frame::Request& request, const CharacterTable* table,
                                           frame::Diagnostics& diagnostics) {
    FitOptions options;
    const bool wrap = request.has(wrap_option);
    const std::string* widths_path = request.value(widths_option);
    options.limits.wrap = wrap;
    // The || stops at the first bad number, so when both are wrong only --line-width is reported.
    if (!read_count("--line-width", request.value(line_width_option), options.limits.line_width, diagnostics) ||
        !read_count("--lines", request.value(lines_option), options.limits.lines, diagnostics)) {
        return std::nullopt;
    }
    // --lines alone passes, as counting lines needs no width. When both --wrap and --widths lack
    // one, the message names --wrap.
    if (!options.limits.line_width && (widths_path || wrap)) {
        diagnostics.fail(wrap ? "--wrap" : "--widths", "measures lines against a width; give it with --line-width N");
        return std::nullopt;
    }
    // Only a table can lack a line break, so without one there is nothing to check. This comes
    // after the width check, so a --wrap with neither is told about the width first.
    if (wrap && table) {
        const std::vector<TableEntry> entries = table->entries();
        const bool breaks = std::any_of(entries.begin(), entries.end(), [](const TableEntry& entry) {
            // The empty test must come first, because back() on an empty string is undefined. The
            // break has to be the last character of the entry's text; one in the middle does not
            // count.
            return !entry.text.empty() && entry.text.back() == '\n';
        });
        if (!breaks) {
            diagnostics.fail("--wrap", table->source() + " has no line break (*HEX) to break lines with");
            return std::nullopt;
        }
    }
    // Left until the other options have passed, so a mistake in them is reported without the width
    // file being opened.
    if (widths_path) {
        std::optional<LoadedWidths> loaded = load_widths(*widths_path, diagnostics);
        if (!loaded) return std::nullopt;
        options.widths = std::move(loaded->table);
        options.widths_file = loaded->identity;
    }
    return options;
}

}  // namespace dumpers
