// Fuzzes strings in a code page: the fuzzer's bytes are a code page's number among four
// (its first byte), a string of the script, a 0 byte, and that string's edited text. The
// script dumped through the page and put back unchanged gives itself byte for byte; an
// edit that is taken gives a script whose string reads back, through the page, as typed.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bin_script.hpp"
#include "code_page_text.hpp"
#include "dump_reader.hpp"
#include "dumper_text.hpp"
#include "fixtures.hpp"
#include "fuzz_check.hpp"
#include "line_ends.hpp"
#include "rebuilt_output.hpp"
#include "recording.hpp"
#include "script_layout.hpp"
#include "string_placement.hpp"

namespace {

constexpr frame::CodePage pages[] = {frame::windows_932, frame::euc_jp, frame::latin_1, frame::windows_1252};

const dumpers::CharacterTable& page_table(std::size_t page) {
    static std::unique_ptr<dumpers::CharacterTable> tables[std::size(pages)];
    if (!tables[page]) {
        frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(pages[page]);
        FUZZ_CHECK(reader);
        tables[page] =
            std::make_unique<dumpers::CharacterTable>(dumpers::code_page_entries(**reader, pages[page]).entries());
    }
    return *tables[page];
}

struct Inserted {
    dumpers::ReadDump read;
    dumpers::Placement placement;
};

Inserted insert(const frame::Input& input, const dumpers::ScriptLayout& layout, const std::string& text, bool folded,
                const dumpers::CharacterTable& table) {
    const dumpers::ScriptDumperText dumper(input, layout, folded, &table);
    Inserted inserted{dumpers::read_dump(text, layout.section_sizes, dumper), {}};
    if (!inserted.read.fault) {
        inserted.placement = dumpers::place_strings(input, layout, text, inserted.read.strings, folded, &table);
    }
    return inserted;
}

std::string rebuilt(const frame::Input& input, const dumpers::Placement& placement) {
    recording::MemoryFile file;
    const rebuild::RebuildResult result = rebuild::write_rebuilt(input, placement.output, file);
    FUZZ_CHECK(result.read.error() == 0 && result.written.error() == 0);
    return file.bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const dumpers::CharacterTable& table = page_table(data[0] % std::size(pages));
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t split = bytes.find('\0');
    const std::string string(bytes.substr(0, split));
    const std::string script = fixtures::make_bin({{string, "ok"}});
    frame::MemoryInput input(script);
    frame::Diagnostics diagnostics("fuzz", recording::null_stream());
    const frame::Result<dumpers::ScriptLayout> layout =
        dumpers::read_layout(input, "fuzz", dumpers::bin_format, diagnostics);
    FUZZ_CHECK(layout);

    dumpers::StringSink dumped;
    dumpers::TextDump dump(dumped, &table);
    dumpers::dump_blocks(input, "fuzz", dumpers::bin_format, dump, diagnostics);
    const Inserted same = insert(input, *layout, dumped.text, false, table);
    FUZZ_CHECK(!same.read.fault && !same.placement.fault && same.placement.changed.empty());
    FUZZ_CHECK(rebuilt(input, same.placement) == script);

    if (split == std::string_view::npos) return 0;
    const std::string_view typed = bytes.substr(split + 1);
    std::string text = fixtures::dump_of({{std::string(typed), "ok"}});
    const dumpers::EditorChanges changes = dumpers::undo_editor(text);
    const Inserted edited = insert(input, *layout, text, changes.crlf, table);
    if (edited.read.fault || edited.placement.fault || edited.placement.unencodable_count > 0) return 0;
    const std::string new_script = rebuilt(input, edited.placement);
    frame::MemoryInput new_input(new_script);
    dumpers::StringSink redumped;
    dumpers::TextDump again(redumped, &table);
    dumpers::dump_blocks(new_input, "fuzz", dumpers::bin_format, again, diagnostics);
    // Escapes typed read back as the text of their bytes: only a text without one is
    // compared as it was typed.
    if (edited.read.strings[0].find("<$") == std::string_view::npos) {
        FUZZ_CHECK(dumpers::same_but_line_ends(redumped.text, text, changes.crlf));
    }
    return 0;
}
