// Changed strings against the game's text box: each line's width (through a font's width
// table, or in characters), the lines of each box, and lines broken again to fit.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "character_table.hpp"
#include "dump_reader.hpp"
#include "script_layout.hpp"
#include "string_placement.hpp"
#include "width_table.hpp"

namespace dumpers {

struct FitLimits {
    std::optional<std::uint64_t> line_width;  // pixels with a width table, else characters
    std::optional<std::uint64_t> lines;       // lines a box holds
    bool wrap = false;                        // break lines again at spaces to fit line_width
};

// A text's characters as the game takes them: with a character table, each entry's text (the
// longest at each place, as the table encodes it) and each "<$XX>" is one; without, each
// UTF-8 character (or byte that is not one). A line ends at a line break (the table's, or
// LF), a box at one of the table's end tokens.
class TextFit {
public:
    // `widths` gives each character's width by its bytes (an entry's, or the text's own
    // without a table); without it each character is 1 wide. The line break a wrap writes
    // is the table's first one, or LF.
    TextFit(const FitLimits& limits, const CharacterTable* table, const WidthTable* widths);

    // What a line or box that does not fit, or a character without a width, is reported as:
    // where in the string it starts, and why.
    struct Report {
        std::size_t at;
        std::string why;
    };
    // The text to put in for `typed`: itself, or (with wrap) a copy broken again, valid until
    // the next call. Every line or box of it that still does not fit is added to `reports`.
    std::string_view fit(std::string_view typed, std::vector<Report>& reports);

private:
    enum class Kind : std::uint8_t { plain, space, line_break, box_break };
    struct Class {
        std::uint32_t width;
        Kind kind;
        bool measured;  // the width table gives a width (or there is none)
    };
    struct Character {
        std::size_t at, size;
        Class of;
    };

    Class class_of(std::string_view bytes, Kind kind) const;
    void split(std::string_view typed);
    void wrap();
    void measure(std::string_view typed, std::vector<Report>& reports);

    FitLimits limits_;
    const CharacterTable* table_;
    const WidthTable* widths_;
    std::string line_break_;      // the text a wrap writes
    ByteTrie texts_;              // a table's texts, to classes_
    std::vector<Class> classes_;  // of each text of texts_
    Class byte_classes_[256];     // a byte alone: "<$XX>" with a table, else a byte that is not UTF-8 or is ASCII
    std::vector<Character> characters_;
    // Where a wrap breaks: before a character, which is a space replaced by the break or not.
    struct Break {
        std::size_t before;
        bool replaces;
    };
    std::vector<Break> breaks_;
    std::string wrapped_;
    std::set<std::string> unmeasured_;  // bytes reported once as having no width
};

// The reports of a dump's changed strings as faults, each at its line of the dump: the
// strings are fitted in dump order, so lines are counted forward once.
// Without a fit, nothing is changed or reported.
class DumpFit {
public:
    DumpFit(TextFit* fit, std::string_view dump) : fit_(fit), dump_(dump) {}
    // What place_strings calls for each changed string; empty without a fit.
    Refit refit();
    std::vector<DumpFault> take() { return std::move(faults_); }

private:
    std::uint64_t line_of(const char* at);

    TextFit* fit_;
    std::string_view dump_;
    std::size_t counted_to_ = 0;
    std::uint64_t line_ = 1;
    std::vector<TextFit::Report> reports_;
    std::vector<DumpFault> faults_;
};

}  // namespace dumpers
