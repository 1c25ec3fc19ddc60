// Reading the options that fit changed strings to the game's text box.
#include "fit_options.hpp"

#include <algorithm>

namespace dumpers {
namespace {

// A whole number above 0 of at most 9 digits, or none.
std::optional<std::uint64_t> count_of(const std::string& text) {
    if (text.empty() || text.size() > 9 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    const std::uint64_t value = std::stoull(text);
    if (value == 0) return std::nullopt;
    return value;
}

bool read_count(const char* option, const std::optional<std::string>& given, std::optional<std::uint64_t>& value,
                frame::Diagnostics& diagnostics) {
    if (!given) return true;
    value = count_of(*given);
    if (!value) diagnostics.fail(std::string(option) + " " + frame::quoted(*given), "not a whole number above 0");
    return value.has_value();
}

}  // namespace

std::optional<FitOptions> load_fit_options(const frame::Request& request, const CharacterTable* table,
                                           frame::Diagnostics& diagnostics) {
    FitOptions options;
    options.limits.wrap = request.wrap;
    if (!read_count("--line-width", request.line_width, options.limits.line_width, diagnostics) ||
        !read_count("--lines", request.lines, options.limits.lines, diagnostics)) {
        return std::nullopt;
    }
    if (!options.limits.line_width && (request.widths_path || request.wrap)) {
        diagnostics.fail(request.wrap ? "--wrap" : "--widths",
                         "measures lines against a width; give it with --line-width N");
        return std::nullopt;
    }
    if (request.wrap && table) {
        const std::vector<TableEntry> entries = table->entries();
        const bool breaks = std::any_of(entries.begin(), entries.end(), [](const TableEntry& entry) {
            return !entry.text.empty() && entry.text.back() == '\n';
        });
        if (!breaks) {
            diagnostics.fail("--wrap", table->source() + " has no line break (*HEX) to break lines with");
            return std::nullopt;
        }
    }
    if (request.widths_path) {
        frame::FileIdentity identity;
        if (!(options.widths = load_widths(*request.widths_path, identity, diagnostics))) return std::nullopt;
        options.widths_file = identity;
    }
    return options;
}

}  // namespace dumpers
