// bininsert and ctdinsert: the strings of an edited text dump put back into the script it
// was dumped from.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics.hpp"
#include "dump_notes.hpp"
#include "editor_reencoding.hpp"
#include "fit_options.hpp"
#include "request.hpp"
#include "script_format.hpp"
#include "script_layout.hpp"
#include "string_placement.hpp"

namespace dumpers {

// What an inserter makes of an edited dump: its changed strings placed, or, when an
// editor re-encoded the whole dump (find_reencoding), nothing placed and no fault.
struct InsertedDump {
    Placement placement;
    std::optional<Reencoding> reencoding;
    DumpNotes notes;
};

// The edited dump `text`, as undo_editor left it (`folded` when it read CR LF as LF), read
// against the script at `input` and its changed strings placed: the work of an inserter
// over bytes, whatever holds them. A fault of the dump or of a string is in the result.
// With a `table`, the dump's strings are the text of the script's through it. With `fit`,
// changed strings are measured (and wrapped) against its limits.
InsertedDump insert_dump(const frame::Input& input, const ScriptLayout& layout, std::string_view text, bool folded,
                         const CharacterTable* table = nullptr, const FitOptions* fit = nullptr);

// Reads "<base>.txt" against the script at `input_path` and writes the script with the
// changed strings to `output_path` (by default "<base>.new" and the input's extension,
// beside it), under a temporary name renamed when complete. A dump that does not fit its
// script writes nothing. A line for each changed string, then a summary, go to `progress`.
// Returns the exit status.
int run_insert(const ScriptFormat& format, const char* dumper, const frame::Request& request, std::FILE* progress,
               frame::Diagnostics& diagnostics);

int run_bininsert(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics);
int run_ctdinsert(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics);

}  // namespace dumpers
