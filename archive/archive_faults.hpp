// What the archive walk's faults say: the same words from extraction and from the listing.
#pragma once

#include <string>

#include "archive_walk.hpp"
#include "extract_file.hpp"

namespace archive {

// A table record whose base sector could not be read: its files are passed over.
extract::Report table_record_fault(const std::string& input_name, const TableRecord& table);

// An entry whose name, size or start could not be read: skipped.
extract::Report entry_fault(const extract::EntryPlace& place, int fault);

// The directory (`table` null) or a table's file table that ended without its closing
// record.
extract::Report unclosed_fault(const std::string& input_name, const TableRecord* table, int fault);

}  // namespace archive
