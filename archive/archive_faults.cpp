// The archive walk's faults in words.
#include "archive_faults.hpp"

#include "diagnostics.hpp"

namespace archive {

// Turns the walk's fault codes into reports of two strings, the place and the reason; nothing is
// printed here, so showing them is left to the caller.
extract::Report table_record_fault(const std::string& input_name, const TableRecord& table) {
    return {frame::quoted(input_name) + ": table record " + std::to_string(table.number),
            frame::read_fault_text(table.fault)};
}

extract::Report entry_fault(const extract::EntryPlace& place, int fault) {
    return {extract::describe(place), frame::read_fault_text(fault) + ", skipped"};
}

extract::Report unclosed_fault(const std::string& input_name, const TableRecord* table, int fault) {
    // Id 0xFFFFFFFF in the third record gives "Table -1 (table record 3), file table".
    const std::string what =
        table ? table_folder_name(table->id) + " (table record " + std::to_string(table->number) + "), file table"
              : std::string("table directory");
    return {frame::quoted(input_name) + ": " + what, frame::read_fault_text(fault)};
}

}  // namespace archive
