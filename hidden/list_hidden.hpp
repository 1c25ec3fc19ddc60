// vimlorn --list: the hidden file table as extraction goes through it, and what it does
// with each entry, on standard output.
#pragma once

#include "diagnostics.hpp"
#include "hidden_table.hpp"
#include "input.hpp"

namespace hidden {

// Writes the header "entry\tname\tstart\tsectors\tbytes\taction" and one line for each of
// the 144 entries in table order (extract/listing.hpp): the entry's number, then the
// listing's columns.
void list_hidden_table(const HiddenTable& table, const frame::Input& input, std::FILE* out,
                       frame::Diagnostics& diagnostics);

}  // namespace hidden
