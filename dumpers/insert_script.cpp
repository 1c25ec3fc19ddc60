// The run of an inserter: the script's layout, the dump read against it, the changed
// strings placed, the new script written under a temporary name.
#include "insert_script.hpp"

#include <memory>

#include "base_name.hpp"
#include "bin_script.hpp"
#include "change_report.hpp"
#include "code_page_text.hpp"
#include "console.hpp"
#include "ctd_script.hpp"
#include "dump_originals.hpp"
#include "dump_reader.hpp"
#include "dumper_text.hpp"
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
    if (path.size() < dump_extension.size()) return false;
    for (std::size_t i = 0; i < dump_extension.size(); ++i) {
        const char c = path[path.size() - dump_extension.size() + i];
        if ((c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) != dump_extension[i]) return false;
    }
    return true;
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
    // A dump given in place of its script (the file a user drops on the inserter) stands for
    // the script beside it with the same base name: the run is the one for that script, but
    // reads the dump by the name given.
    const bool dump_given = names_a_dump(request.input_path);
    const std::string input_path =
        dump_given ? *frame::base_name(request.input_path) + format.extension : request.input_path;
    const std::optional<std::string>& output_path = request.output_path;
    frame::Result<std::unique_ptr<frame::Input>> opened = frame::open_input(input_path);
    if (!opened) {
        return diagnostics.fail(frame::quoted(input_path),
                                frame::input_refusal(input_path, opened.error(), {"the script", format.extension}) +
                                    (dump_given ? " (the script of the dump " + frame::quoted(request.input_path) +
                                                      ", looked for beside it)"
                                                : ""));
    }
    const std::unique_ptr<frame::Input> input = opened.take();
    const frame::Result<bool> accepted = format.accepts(*input);
    if (!accepted) return diagnostics.fail(frame::quoted(input_path), frame::read_fault_text(accepted.error()));
    if (!*accepted) {
        return diagnostics.fail(frame::quoted(input_path), std::string("not a script ") + dumper +
                                                               " dumps (compressed or useless); nothing written");
    }
    const std::optional<std::string> base = frame::run_base_name(input_path, diagnostics);
    if (!base) return diagnostics.status();
    const std::string dump_path = dump_given ? request.input_path : *base + ".txt";
    const std::string output = output_path ? *output_path : *rebuild::rebuilt_name(input_path);

    const frame::Result<ScriptLayout> read_script = read_layout(*input, input_path, format, diagnostics);
    if (!read_script) {
        return diagnostics.fail(frame::quoted(input_path),
                                frame::read_fault_text(read_script.error()) + "; nothing written");
    }
    const ScriptLayout& layout = *read_script;
    if (layout.too_many) {
        return diagnostics.fail(frame::quoted(input_path),
                                "its block records name more strings than it has room for "
                                "(records share their blocks); nothing written");
    }
    frame::FileIdentity dump_identity;
    frame::Result<std::string> read_dump_text = read_whole(dump_path, dump_identity);
    if (!read_dump_text) {
        return diagnostics.fail(frame::quoted(dump_path), frame::read_fault_text(read_dump_text.error()));
    }
    std::string text = read_dump_text.take();
    if (const char* byte_order = utf16_byte_order(text)) {
        return diagnostics.fail(frame::quoted(dump_path), std::string("saved as UTF-16 (") + byte_order +
                                                              "); save it as UTF-8 and run again; nothing written");
    }
    const EditorChanges changes = undo_editor(text);
    if (changes.byte_order_mark) {
        diagnostics.note(frame::quoted(dump_path),
                         "starts with a UTF-8 byte-order mark, which is not part of the dump");
    }
    if (changes.crlf) diagnostics.note(frame::quoted(dump_path), "has CRLF line ends throughout, read as LF");
    const InsertedDump inserted =
        insert_dump(*input, layout, text, changes.crlf, table ? &table->table : nullptr, &*fit);
    if (inserted.reencoding) return diagnostics.fail(frame::quoted(dump_path), reencoded(*inserted.reencoding));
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
    if (placement.fault) return diagnostics.fail(dump_place(dump_path, *placement.fault), placement.fault->why);
    if (placement.unencodable_count > 0) return diagnostics.status();
    report_notes(dump_path, inserted.notes, diagnostics);

    // Every file the run reads stays: the output never takes the dump's place, nor the table's.
    std::vector<frame::FileIdentity> read = {dump_identity};
    if (table && table->file) read.push_back(*table->file);
    if (fit->widths_file) read.push_back(*fit->widths_file);
    const std::unique_ptr<rebuild::RebuiltFile> file = rebuild::RebuiltFile::create(
        output, *input, std::move(read), request.check, rebuild::earlier_output(output_path), diagnostics);
    if (!file) return diagnostics.status();
    if (const int failed = file->commit(file->write(*input, placement.output), input_path, diagnostics)) {
        return failed;
    }

    std::size_t moved = 0;
    for (const PlacedString& placed : placement.changed) {
        moved += placed.moved;
        frame::print(progress, "section " + std::to_string(placed.string->section) + ", string " +
                                   std::to_string(placed.string->number) + "  " +
                                   (placed.moved ? "moved to byte " + std::to_string(placed.position) : "in place") +
                                   "\n");
    }
    const std::uint64_t grown = placement.output.size - input->size();
    std::string growth = "the file grew by " + rebuild::counted(grown, "byte");
    if (placement.shared > 0) {
        growth += "; " + rebuild::counted(placement.shared, "moved string") +
                  (placement.shared == 1 ? " points" : " point") + " at the copy of an identical one, which saved " +
                  rebuild::counted(placement.saved, "byte");
    }
    frame::print(progress, rebuild::change_summary(placement.changed.size(), moved, "string", growth));
    return diagnostics.status();
}

int run_bininsert(const frame::Request& request, frame::Diagnostics& diagnostics) {
    return run_insert(bin_format, "bindump", request, stdout, diagnostics);
}

int run_ctdinsert(const frame::Request& request, frame::Diagnostics& diagnostics) {
    return run_insert(ctd_format, "ctddump", request, stdout, diagnostics);
}

}  // namespace dumpers
