// Strings stored in a code page, shown and read as UTF-8: the code page's characters as a
// character table, read from the system's own conversion, beside a table file's entries.
#pragma once

#include <optional>
#include <vector>

#include "character_table.hpp"
#include "code_page.hpp"
#include "diagnostics.hpp"
#include "input.hpp"
#include "request.hpp"
#include "script_options.hpp"

namespace dumpers {

// A code page's characters as table entries, holding their texts.
class CodePageCharacters {
public:
    void add(std::string_view bytes, std::string_view text);
    std::size_t size() const { return bytes_.size(); }
    // The entries, in the order added, numbered line 0 (they come from no file); their
    // texts are held by this object.
    std::vector<TableEntry> entries() const;

private:
    std::vector<std::string> bytes_;      // by character
    std::string texts_;                   // every character's text, in order
    std::vector<std::size_t> text_ends_;  // by character, into texts_
};

// Every character of `page` that `reader` (of that page) reads, in byte order, as one
// entry each: its bytes (one; two, after a byte that is no character alone; three after the
// page's three-byte lead) and its text. A character that two byte forms give (code page
// 932's NEC and IBM rows) is encoded by the lowest form, the first entry with that text.
// 00, which ends every string, is left out. A byte read as a CR is kept as one, as a dump
// of the bytes shows it, so that an editor's text of such a dump reads as the page's.
CodePageCharacters code_page_entries(frame::CodePageReader& reader, const frame::CodePage& page);

// A table file's entries with a code page's added where the file leaves the bytes free: a
// code page character whose bytes begin with an entry's bytes (the same bytes, or a pair
// whose lead byte is an entry) is left out, so that wherever an entry matches, it reads as
// the file says; and where a text is both an entry's and the page's, the entry's bytes
// encode it.
std::vector<TableEntry> with_code_page(std::vector<TableEntry> entries, const std::vector<TableEntry>& page);

// Whether a run reads strings through a table (--table, --encoding, or both).
inline bool reads_through_table(const frame::Request& request) {
    return request.has(table_option) || request.has(table_encoding_option) || request.has(encoding_option);
}

// The table a run's strings are read through, and the table file's identity when there is
// one (an output of the run never replaces it).
struct StringsTable {
    CharacterTable table;
    std::optional<frame::FileIdentity> file;
};

// The table a run's strings are read through (given --table, --encoding or both): the
// table file, the code page, or both joined; none, reported as the run's failure, when one cannot be had (an unknown
// code page name is refused naming the known ones).
[[nodiscard]] std::optional<StringsTable> load_strings_table(const frame::Request& request,
                                                             frame::Diagnostics& diagnostics);

}  // namespace dumpers
