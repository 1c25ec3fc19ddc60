// A code page's characters as table entries.
#include "code_page_text.hpp"

#include <memory>
#include <string>
#include <unordered_set>

#include "file_name.hpp"
#include "table_file.hpp"

namespace dumpers {
namespace {

// Adds the characters that `prefix` and one more byte make, of each byte from 01 up. They
// are read in runs, one call of the reader up to each sequence it cannot read, since a call
// costs far more than a character: a run's text is one code point a sequence. A run that
// is not (a page whose sequence reads as two characters) is read a sequence at a time.
// Returns whether one was read.
bool add_characters(frame::CodePageReader& reader, const std::string& prefix, CodePageCharacters& entries) {
    // The byte length of each sequence read here. The offsets at, end and from all stay multiples
    // of it, so each substr of unit bytes starts on a sequence.
    const std::size_t unit = prefix.size() + 1;
    std::string all;
    // All 255 sequences end to end in byte order: with a one-byte prefix this is 510 bytes. The
    // last byte is never 00.
    for (unsigned last = 1; last < 256; ++last) all += prefix + static_cast<char>(last);
    const std::size_t count = entries.size();
    std::string text;
    // A sequence whose text holds a 0 character is dropped even though the reader accepted it, so
    // it gets no entry.
    const auto add = [&](std::string_view bytes, std::string_view read) {
        if (read.find('\0') == std::string_view::npos) entries.add(bytes, read);
    };
    for (std::size_t at = 0; at < all.size();) {
        text.clear();
        const std::optional<std::size_t> stop = reader.read(std::string_view(all).substr(at), text);
        // The stop counts from at and may fall inside a sequence, so it is rounded down to a whole
        // one. With unit 2, at 10 and a stop of 5, end is 10 + 5 / 2 * 2 = 14: the sequences at 10
        // and 12 were read, and the next run starts at 16.
        const std::size_t end = stop ? at + *stop / unit * unit : all.size();
        std::vector<std::string_view> characters;
        for (std::size_t from = 0; from < text.size();) {
            // A length of at least 1 keeps this loop advancing over bytes that give no character
            // length.
            const std::size_t length = std::max<std::size_t>(frame::utf8_character(text.substr(from)).length, 1);
            characters.emplace_back(text.data() + from, length);
            from += length;
        }
        // Only equal counts let the i-th character be paired with the i-th sequence. When the
        // first sequence already fails, both counts are 0 and nothing is added.
        if (characters.size() == (end - at) / unit) {
            for (std::size_t i = 0; i < characters.size(); ++i) add(all.substr(at + i * unit, unit), characters[i]);
        } else {
            // Here a text of several characters stays whole as one sequence's entry, and a
            // sequence the reader stops in is passed over.
            for (std::size_t from = at; from < end; from += unit) {
                std::string one;
                if (!reader.read(all.substr(from, unit), one)) add(all.substr(from, unit), one);
            }
        }
        at = end + unit;  // past the sequence it could not read
    }
    return entries.size() > count;
}

}  // namespace

// Texts are joined in one string and only their ends are kept, since offsets stay right when that
// string grows and moves. Adding texts of 1 and 2 bytes leaves the ends 1 and 3.
void CodePageCharacters::add(std::string_view bytes, std::string_view text) {
    bytes_.emplace_back(bytes);
    texts_ += text;
    text_ends_.push_back(texts_.size());
}

std::vector<TableEntry> CodePageCharacters::entries() const {
    std::vector<TableEntry> entries;
    entries.reserve(bytes_.size());
    // The step sets at to the end of the entry just made before i moves on, so ends 1 and 3 give
    // the texts [0, 1) and [1, 3).
    for (std::size_t i = 0, at = 0; i < bytes_.size(); at = text_ends_[i++]) {
        entries.push_back({bytes_[i], std::string_view(texts_).substr(at, text_ends_[i] - at), 0});
    }
    return entries;
}

CodePageCharacters code_page_entries(frame::CodePageReader& reader, const frame::CodePage& page) {
    CodePageCharacters entries;
    std::string text;
    for (unsigned lead = 1; lead < 256; ++lead) {
        const std::string byte(1, static_cast<char>(lead));
        text.clear();
        // The reader gives no stop when it read everything, so this byte is a character alone. It
        // is then not tried as the lead of a longer sequence.
        if (!reader.read(byte, text)) {
            entries.add(byte, text);
        } else if (lead == page.three_byte_lead) {
            // Each second byte gets its own call with a two-byte prefix. Under this lead only
            // three-byte sequences are tried, never pairs.
            for (unsigned second = 1; second < 256; ++second) {
                add_characters(reader, byte + static_cast<char>(second), entries);
            }
        } else {
            add_characters(reader, byte, entries);
        }
    }
    return entries;
}

std::vector<TableEntry> with_code_page(std::vector<TableEntry> entries, const std::vector<TableEntry>& page) {
    // Holds the file's bytes only, so the page's characters never keep one another out.
    std::unordered_set<std::string> taken;
    for (const TableEntry& entry : entries) taken.insert(entry.bytes);
    for (const TableEntry& character : page) {
        bool free = true;
        // Tries each prefix of the character, the whole of it included. A file entry 82 keeps out
        // both 82 and 82 A0, while an entry 82 A0 leaves 82 A1 free.
        for (std::size_t length = 1; free && length <= character.bytes.size(); ++length) {
            free = taken.count(character.bytes.substr(0, length)) == 0;
        }
        if (free) entries.push_back(character);
    }
    return entries;
}

std::optional<StringsTable> load_strings_table(const frame::Request& request, frame::Diagnostics& diagnostics) {
    std::optional<LoadedTable> file;
    // A table file is loaded only when an option asks for one. A failure ends the run here, before
    // the code page is looked at.
    if ((request.has(table_option) || request.has(table_encoding_option)) &&
        !(file = load_table(request, diagnostics))) {
        return std::nullopt;
    }
    const std::string* const encoding = request.value(encoding_option);
    // Without --encoding, one of the other two options must have been given, and its load
    // succeeded above. That precondition is what lets file be dereferenced.
    if (!encoding) return StringsTable{std::move(file->table), file->identity};
    const std::optional<frame::CodePage> page = frame::code_page_named(*encoding);
    if (!page) {
        diagnostics.fail("--encoding " + frame::quoted(*encoding),
                         "not a code page known here; the names are " + frame::code_page_names());
        return std::nullopt;
    }
    frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(*page);
    if (!reader) {
        diagnostics.fail(
            "--encoding " + frame::quoted(*encoding),
            std::string(page->name) + " cannot be read on this system: " + frame::error_text(reader.error()));
        return std::nullopt;
    }
    // Kept in a local because the entries made from it below refer to texts it holds.
    const CodePageCharacters characters = code_page_entries(**reader, *page);
    const std::string page_name = std::string("the code page ") + page->name;
    if (!file) return StringsTable{CharacterTable(characters.entries(), page_name), std::nullopt};
    return StringsTable{CharacterTable(with_code_page(file->table.entries(), characters.entries()),
                                       "the character table or " + page_name),
                        file->identity};
}

}  // namespace dumpers
