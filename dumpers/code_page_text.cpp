// A code page's characters as table entries.
#include "code_page_text.hpp"

#include <memory>
#include <string>
#include <unordered_set>

#include "table_file.hpp"

namespace dumpers {
namespace {

// Whether `reader` reads all of `bytes`; its text is then in `text`.
bool reads_whole(frame::CodePageReader& reader, const std::string& bytes, std::string& text) {
    text.clear();
    return !reader.read(bytes, text);
}

}  // namespace

std::vector<TableEntry> code_page_entries(frame::CodePageReader& reader) {
    std::vector<TableEntry> entries;
    std::string text;
    const auto add = [&](const std::string& bytes) {
        if (!reads_whole(reader, bytes, text)) return false;
        if (text.find('\0') == std::string::npos) entries.push_back({bytes, text, 0});
        return true;
    };
    for (unsigned lead = 1; lead < 256; ++lead) {
        std::string bytes(1, static_cast<char>(lead));
        if (add(bytes)) continue;
        bool pairs = false;
        bytes.resize(2);
        for (unsigned second = 1; second < 256; ++second) {
            bytes[1] = static_cast<char>(second);
            pairs = add(bytes) || pairs;
        }
        if (pairs) continue;
        // A lead byte of no pair may begin three (EUC-JP's 8F): its second and third bytes
        // are above 7F there, as in every page that has such characters.
        bytes.resize(3);
        for (unsigned second = 0x80; second < 256; ++second) {
            for (unsigned third = 0x80; third < 256; ++third) {
                bytes[1] = static_cast<char>(second);
                bytes[2] = static_cast<char>(third);
                add(bytes);
            }
        }
    }
    return entries;
}

std::vector<TableEntry> with_code_page(std::vector<TableEntry> entries, const std::vector<TableEntry>& page) {
    std::unordered_set<std::string> taken;
    for (const TableEntry& entry : entries) taken.insert(entry.bytes);
    for (const TableEntry& character : page) {
        bool free = true;
        for (std::size_t length = 1; free && length <= character.bytes.size(); ++length) {
            free = taken.count(character.bytes.substr(0, length)) == 0;
        }
        if (free) entries.push_back(character);
    }
    return entries;
}

std::optional<CharacterTable> load_strings_table(const frame::Request& request, frame::Diagnostics& diagnostics) {
    std::optional<CharacterTable> table;
    if (request.table_path && !(table = load_table(*request.table_path, diagnostics))) return std::nullopt;
    if (!request.encoding) return table;
    const std::optional<frame::CodePage> page = frame::code_page_named(*request.encoding);
    if (!page) {
        diagnostics.fail("--encoding " + frame::quoted(*request.encoding),
                         "not a code page known here; the names are " + frame::code_page_names());
        return std::nullopt;
    }
    frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(*page);
    if (!reader) {
        diagnostics.fail(
            "--encoding " + frame::quoted(*request.encoding),
            std::string(page->name) + " cannot be read on this system: " + frame::error_text(reader.error()));
        return std::nullopt;
    }
    const std::vector<TableEntry> characters = code_page_entries(**reader);
    const std::string page_name = std::string("the code page ") + page->name;
    if (!table) return CharacterTable(characters, page_name);
    return CharacterTable(with_code_page(table->entries(), characters), "the character table or " + page_name);
}

}  // namespace dumpers
