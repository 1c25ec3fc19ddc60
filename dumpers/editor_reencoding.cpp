// Finding an editor's re-encoding of a whole dump.
#include "editor_reencoding.hpp"

#include <algorithm>
#include <memory>
#include <string>

#include "byte_reader.hpp"
#include "file_name.hpp"
#include "line_ends.hpp"

namespace dumpers {
namespace {

// The order decides ties: pages that explain the changed strings equally well are all kept, and
// the first of them is returned.
constexpr frame::CodePage editor_code_pages[] = {frame::windows_1252, frame::windows_932, frame::windows_1250,
                                                 frame::windows_1251};

bool holds_non_ascii(std::string_view text) {
    // Where char is signed, byte E9 is negative and would compare below 7F without the cast.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
}

struct Candidate {
    frame::CodePage page;
    std::unique_ptr<frame::CodePageReader> reader;
};

}  // namespace

std::optional<Reencoding> find_reencoding(const frame::Input& input, const ScriptLayout& layout,
                                          const std::vector<std::string_view>& edited, bool folded,
                                          const CharacterTable* table) {
    // A code page this system cannot read is not tried.
    std::vector<Candidate> candidates;
    for (const frame::CodePage& page : editor_code_pages) {
        frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(page);
        if (reader) candidates.push_back({page, reader.take()});
    }
    frame::ByteReader reader(input);
    std::size_t strings = 0;
    bool page_bytes = false;
    std::string read;
    visit_in_position_order(layout, [&](std::size_t i) {
        // Returning true goes on to the next string. One that is all ASCII is passed over even
        // when changed, as it is no evidence for a page.
        if (!holds_non_ascii(edited[i])) return true;
        std::string original = string_bytes(reader, layout.strings[i]);
        if (table) original = table->text_of(original);
        if (same_but_line_ends(original, edited[i], folded)) return true;
        ++strings;
        // Stays true once one original is not UTF-8. With a table, it is the table's text that is
        // tested, not the script's bytes.
        page_bytes = page_bytes || !frame::is_utf8(original);
        const auto not_this_page = [&](Candidate& candidate) {
            // One buffer serves all candidates, so it is emptied before each reads. A page that
            // fails to read the original is dropped like one whose text differs: byte E9 must
            // appear as C3 A9 for Windows-1252 to stay.
            read.clear();
            return candidate.reader->read(original, read) || !same_but_line_ends(read, edited[i], folded);
        };
        // A dropped page never comes back, so those left explain each changed string seen so far;
        // remove_if keeps their order.
        candidates.erase(std::remove_if(candidates.begin(), candidates.end(), not_this_page), candidates.end());
        return !candidates.empty();
    });
    // Without the count, a dump with no such string would leave the candidates untested and report
    // the first.
    if (strings == 0 || candidates.empty()) return std::nullopt;
    return Reencoding{candidates.front().page, strings, page_bytes};
}

}  // namespace dumpers
