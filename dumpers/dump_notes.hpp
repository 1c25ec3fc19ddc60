// What an inserter says of an edited dump beside placing its strings: lines and boxes of
// changed strings that do not fit, one original put in as different texts, and originals
// an editor changed.
#pragma once

#include <string>
#include <vector>

#include "diagnostics.hpp"
#include "dump_reader.hpp"
#include "original_check.hpp"
#include "same_original.hpp"

namespace dumpers {

struct DumpNotes {
    std::vector<DumpFault> unfit;  // lines and boxes of changed strings that exceed the limits
    DifferentTranslations translations;
    ChangedOriginals originals;  // of a dump made with them
};

// Where in the dump at `dump_path` a fault is: "<dump>: line L: section S, string J".
std::string dump_place(const std::string& dump_path, const DumpFault& fault);

// Lines that do not fit are the run's trouble (the game may cut them), not the script's:
// each is a warning, and the output is still written. The rest are notes.
void report_notes(const std::string& dump_path, const DumpNotes& notes, frame::Diagnostics& diagnostics);

}  // namespace dumpers
