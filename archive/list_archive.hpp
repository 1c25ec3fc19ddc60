// korbex --list: the archive's entries as the extraction walks them, and what it does
// with each, on standard output.
#pragma once

#include <string>

#include "diagnostics.hpp"
#include "input.hpp"

namespace archive {

// Writes the header "table\tentry\tname\tstart\tsectors\tbytes\taction" and one line per
// file entry in walk order (extract/listing.hpp): the table's id as its folder is named
// (signed), the entry's number in its table, then the listing's columns. An entry replaced
// by a later namesake names it "table <id> (record <n>) entry <m>": tables of one id share
// a folder, and the record (the table's place in the directory, from 1) tells them apart.
// A table record or an entry that cannot be read gets no line: it is reported as
// extraction reports it. Tables that name more entries than the archive has room for
// (most_entries) are turned away with status 2 and no line. The walk is made twice, the
// names first (extract::Listing), and stops once standard output cannot be written.
void list_archive(const frame::Input& input, const std::string& input_name, std::FILE* out,
                  frame::Diagnostics& diagnostics);

}  // namespace archive
