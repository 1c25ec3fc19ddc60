// Reporting what an inserter found in an edited dump beside its faults.
#include "dump_notes.hpp"

namespace dumpers {

std::string dump_place(const std::string& dump_path, const DumpFault& fault) {
    std::string text = frame::quoted(dump_path) + ": line " + std::to_string(fault.line) + ": section " +
                       std::to_string(fault.section);
    if (fault.string) text += ", string " + std::to_string(fault.string);
    return text;
}

void report_notes(const std::string& dump_path, const DumpNotes& notes, frame::Diagnostics& diagnostics) {
    const std::string dump = frame::quoted(dump_path);
    for (const DumpFault& original : notes.originals.first) {
        diagnostics.note(dump_place(dump_path, original), original.why);
    }
    // The list may hold fewer than were counted: with 25 counted and 10 held, ten notes are
    // followed by one giving both numbers. When all are held, no total is printed.
    if (notes.originals.count > notes.originals.first.size()) {
        diagnostics.note(dump, std::to_string(notes.originals.count) +
                                   " strings in all have originals that are not the script's (the first " +
                                   std::to_string(notes.originals.first.size()) + " above)");
    }
    for (const DumpFault& unfit : notes.unfit) diagnostics.warn(dump_place(dump_path, unfit), unfit.why);
    // A group is reported against the dump as a whole, without a line or section, and its total
    // follows the same rule as that of the originals.
    for (const std::string& group : notes.translations.groups) diagnostics.note(dump, group);
    if (notes.translations.count > notes.translations.groups.size()) {
        diagnostics.note(dump, std::to_string(notes.translations.count) +
                                   " originals in all are put in as different texts (the first " +
                                   std::to_string(notes.translations.groups.size()) + " above)");
    }
}

}  // namespace dumpers
