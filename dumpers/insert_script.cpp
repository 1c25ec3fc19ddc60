// The run of an inserter: the script's layout, the dump read against it, the changed
// strings placed, the new script written under a temporary name.
#include "insert_script.hpp"

#include <memory>

#include "base_name.hpp"
#include "bin_script.hpp"
#include "change_report.hpp"
#include "check_option.hpp"
#include "code_page_text.hpp"
#include "console.hpp"
#include "ctd_script.hpp"
#include "dump_originals.hpp"
#include "dump_reader.hpp"
#include "dumper_text.hpp"
#include "letter_case.hpp"
#include "output.hpp"
#include "rebuilt_name.hpp"
#include "rebuilt_output.hpp"
#include "run_input.hpp"
#include "whole_file.hpp"

namespace dumpers {
namespace {

// Whether `path` names a dump rather than a script: it ends in ".txt", in any case (no
// script is named so, and on Windows the case of a name means nothing).
bool names_a_dump(const std::string& path) {
    constexpr std::string_view dump_extension = ".txt";
    return path.size() >= dump_extension.size() &&
           frame::same_ignoring_case(std::string_view(path).substr(path.size() - dump_extension.size()),
                                     dump_extension);
}

// Why a dump an editor re-encoded is refused, and the ways on: where the strings are the
// page's bytes, the editor's text is what --encoding dumps and reads.
std::string reencoded(const Reencoding& reencoding) {
    const bool one = reencoding.strings == 1;
    const std::optional<std::string_view> given = frame::code_page_given_name(reencoding.page);
    const std::string encoding =
        given && reencoding.page_bytes ? ", or dump and insert with --encoding " + std::string(*given) : "";
    return rebuild::counted(reencoding.strings, "string") + (one ? " was" : " were") + " read as " +
           reencoding.page.name + " and saved as UTF-8 though nobody edited " + (one ? "it" : "them") +
           " (an editor opened the dump in the wrong encoding); save the dump in its own bytes, as it was "
           "dumped, and run again" +
           encoding + "; nothing written";
}

// The script a run rebuilds, and the dump read against it.
struct ScriptToInsert {
    std::string path, dump_path;
    std::unique_ptr<frame::Input> input;
};

// The script that `given` names, opened and accepted as one that `dumper` dumps; none once
// the run is told why. A dump given in place of its script (the file a user drops on the
// inserter) stands for the script beside it with the same base name: the run is the one
// for that script, but reads the dump by the name given.
std::optional<ScriptToInsert> open_script(const ScriptFormat& format, const char* dumper, const std::string& given,
                                          frame::Diagnostics& diagnostics) {
    const bool dump_given = names_a_dump(given);
    const std::string path = dump_given ? *frame::base_name(given) + format.extension : given;
    frame::Result<std::unique_ptr<frame::Input>> opened = frame::open_input(path);
    if (!opened) {
        diagnostics.fail(
            frame::quoted(path),
            frame::input_refusal(path, opened.error(), {"the script", format.extension}) +
                (dump_given ? " (the script of the dump " + frame::quoted(given) + ", looked for beside it)" : ""));
        return std::nullopt;
    }
    std::unique_ptr<frame::Input> input = opened.take();
    const frame::Result<bool> accepted = format.accepts(*input);
    if (!accepted) {
        diagnostics.fail(frame::named(accepted.failure(), frame::quoted(path), "read"));
        return std::nullopt;
    }
    if (!*accepted) {
        diagnostics.fail(frame::quoted(path),
                         std::string("not a script ") + dumper + " dumps (compressed or useless); nothing written");
        return std::nullopt;
    }
    const std::optional<std::string> base = frame::run_base_name(path, diagnostics);
    if (!base) return std::nullopt;
    return ScriptToInsert{path, dump_given ? given : *base + ".txt", std::move(input)};
}

// The layout of the script, read whole; none once the run is told why.
std::optional<ScriptLayout> read_script_layout(const ScriptToInsert& script, const ScriptFormat& format,
                                               frame::Diagnostics& diagnostics) {
    frame::Result<ScriptLayout> layout = read_layout(*script.input, script.path, format, diagnostics);
    if (!layout) {
        diagnostics.fail(frame::named(layout.failure(), frame::quoted(script.path), "read"), "; nothing written");
        return std::nullopt;
    }
    if (layout->too_many) {
        diagnostics.fail(frame::quoted(script.path),
                         "its block records name more strings than it has room for "
                         "(records share their blocks); nothing written");
        return std::nullopt;
    }
    return layout.take();
}

// An edited dump's text with what its editor did undone, and what that was.
struct EditedDump {
    std::string text;
    EditorChanges changes;
    frame::FileIdentity file;
};

// The dump at `path`, read whole, with a note for each thing its editor did that is undone;
// none once the run is told why it cannot be read.
std::optional<EditedDump> read_edited_dump(const std::string& path, frame::Diagnostics& diagnostics) {
    frame::Result<WholeFile> read = read_whole(path);
    if (!read) {
        diagnostics.fail(read.failure());
        return std::nullopt;
    }
    EditedDump dump;
    dump.text = std::move(read->text);
    dump.file = read->identity;
    if (const char* byte_order = utf16_byte_order(dump.text)) {
        diagnostics.fail(frame::quoted(path), std::string("saved as UTF-16 (") + byte_order +
                                                  "); save it as UTF-8 and run again; nothing written");
        return std::nullopt;
    }
    dump.changes = undo_editor(dump.text);
    if (dump.changes.byte_order_mark) {
        diagnostics.note(frame::quoted(path), "starts with a UTF-8 byte-order mark, which is not part of the dump");
    }
    if (dump.changes.crlf) diagnostics.note(frame::quoted(path), "has CRLF line ends throughout, read as LF");
    return dump;
}

// Whether the strings of the dump at `dump_path` were all placed; otherwise the run is told
// why each that was not could not be, and nothing may be written.
bool all_placed(const InsertedDump& inserted, const std::string& dump_path, const StringsTable* table,
                frame::Diagnostics& diagnostics) {
    if (inserted.reencoding) {
        diagnostics.fail(frame::quoted(dump_path), reencoded(*inserted.reencoding));
        return false;
    }
    const Placement& placement = inserted.placement;
    for (const DumpFault& fault : placement.unencodable) diagnostics.fail(dump_place(dump_path, fault), fault.why);
    if (placement.unencodable_count > 1) {
        const std::size_t more = placement.unencodable_count - placement.unencodable.size();
        diagnostics.fail(
            frame::quoted(dump_path),
            std::to_string(placement.unencodable_count) + " characters " + table->table.source() + " cannot encode" +
                (more > 0 ? " (the first " + std::to_string(placement.unencodable.size()) + " above)" : "") +
                "; nothing written");
    }
    if (placement.fault) {
        diagnostics.fail(dump_place(dump_path, *placement.fault), placement.fault->why);
        return false;
    }
    return placement.unencodable_count == 0;
}

// A line for each changed string, then the summary.
void report_changes(const Placement& placement, std::uint64_t input_size, std::FILE* progress) {
    std::size_t moved = 0;
    for (const PlacedString& placed : placement.changed) {
        moved += placed.moved;
        frame::print(progress, "section " + std::to_string(placed.string->section) + ", string " +
                                   std::to_string(placed.string->number) + "  " +
                                   (placed.moved ? "moved to byte " + std::to_string(placed.position) : "in place") +
                                   "\n");
    }
    const std::uint64_t grown = placement.output.size - input_size;
    std::string growth = "the file grew by " + rebuild::counted(grown, "byte");
    if (placement.shared > 0) {
        growth += "; " + rebuild::counted(placement.shared, "moved string") +
                  (placement.shared == 1 ? " points" : " point") + " at the copy of an identical one, which saved " +
                  rebuild::counted(placement.saved, "byte");
    }
    frame::print(progress, rebuild::change_summary(placement.changed.size(), moved, "string", growth));
}

}  // namespace

InsertedDump insert_dump(const frame::Input& input, const ScriptLayout& layout, std::string_view text, bool folded,
                         const CharacterTable* table, const FitOptions* fit) {
    const bool originals = has_originals(text, layout.section_sizes);
    const ScriptDumperText dumper(input, layout, folded, table, originals);
    ReadDump read = read_dump(text, layout.section_sizes, dumper, originals);
    InsertedDump inserted;
    if (!read.fault && originals) {
        inserted.notes.originals = changed_originals(input, layout, text, read.strings, folded, table);
    }
    if (read.fault) {
        inserted.placement.fault = std::move(read.fault);
    } else if (!(inserted.reencoding = find_reencoding(input, layout, read.strings, folded, table))) {
        std::optional<TextFit> fitting;
        if (fit && (fit->limits.line_width || fit->limits.lines)) {
            fitting.emplace(fit->limits, table, fit->widths ? &*fit->widths : nullptr);
        }
        DumpFit refit(fitting ? &*fitting : nullptr, text);
        inserted.placement = place_strings(input, layout, text, read.strings, folded, table, refit.refit());
        inserted.notes.unfit = refit.take();
        if (!inserted.placement.fault) {
            inserted.notes.translations =
                different_translations(input, layout, text, read.strings, inserted.placement.changed, table);
        }
    }
    return inserted;
}

int run_insert(const ScriptFormat& format, const char* dumper, const frame::Request& request, std::FILE* progress,
               frame::Diagnostics& diagnostics) {
    std::optional<StringsTable> table;
    if (reads_through_table(request) && !(table = load_strings_table(request, diagnostics))) {
        return diagnostics.status();
    }
    const std::optional<FitOptions> fit = load_fit_options(request, table ? &table->table : nullptr, diagnostics);
    if (!fit) return diagnostics.status();
    const std::optional<ScriptToInsert> script = open_script(format, dumper, request.input_path, diagnostics);
    if (!script) return diagnostics.status();
    const frame::Input& input = *script->input;
    const std::optional<ScriptLayout> layout = read_script_layout(*script, format, diagnostics);
    if (!layout) return diagnostics.status();
    const std::optional<EditedDump> dump = read_edited_dump(script->dump_path, diagnostics);
    if (!dump) return diagnostics.status();
    const InsertedDump inserted =
        insert_dump(input, *layout, dump->text, dump->changes.crlf, table ? &table->table : nullptr, &*fit);
    if (!all_placed(inserted, script->dump_path, table ? &*table : nullptr, diagnostics)) return diagnostics.status();
    report_notes(script->dump_path, inserted.notes, diagnostics);

    // Every file the run reads stays: the output never takes the dump's place, nor the table's.
    std::vector<frame::FileIdentity> read = {dump->file};
    if (table && table->file) read.push_back(*table->file);
    if (fit->widths_file) read.push_back(*fit->widths_file);
    const std::string output = request.output_path ? *request.output_path : *rebuild::rebuilt_name(script->path);
    const std::unique_ptr<rebuild::RebuiltFile> file =
        rebuild::RebuiltFile::create(output, input, std::move(read), request.has(rebuild::check_option),
                                     rebuild::earlier_output(request.output_path), diagnostics);
    if (!file) return diagnostics.status();
    const Placement& placement = inserted.placement;
    if (const int failed = file->commit(file->write(input, placement.output), script->path, diagnostics)) {
        return failed;
    }
    report_changes(placement, input.size(), progress);
    return diagnostics.status();
}

int run_bininsert(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics) {
    return run_insert(bin_format, "bindump", request, out, diagnostics);
}

int run_ctdinsert(const frame::Request& request, std::FILE* out, frame::Diagnostics& diagnostics) {
    return run_insert(ctd_format, "ctddump", request, out, diagnostics);
}

}  // namespace dumpers
