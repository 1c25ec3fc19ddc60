// Fuzzes the character table's reader and its codec: the fuzzer's bytes are a table file
// (in a code page where its first line is "#" and the page's name; UTF-16 with its mark),
// a 0 byte, and an edited dump of a fixed script. A table that is read must dump each of
// the script's strings as the same text whole or in two pieces, and dump the script so
// that the dump inserted unchanged gives the script byte for byte. An edited dump that is
// taken must give a script whose strings are the old ones where their text is unchanged
// and the table's bytes for the text read elsewhere, bytes that read back as the text typed.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "bin_script.hpp"
#include "code_page.hpp"
#include "dump_reader.hpp"
#include "dumper_text.hpp"
#include "fixtures.hpp"
#include "fuzz_check.hpp"
#include "line_ends.hpp"
#include "rebuilt_output.hpp"
#include "recording.hpp"
#include "script_layout.hpp"
#include "script_text.hpp"
#include "string_placement.hpp"
#include "table_file.hpp"

namespace {

const std::vector<fixtures::Block> blocks = fixtures::table_fuzz_script();
const std::string script = fixtures::make_bin(blocks);

// The script's new bytes from `placement`, which must be written whole.
std::string rebuilt(const frame::Input& input, const dumpers::Placement& placement) {
    recording::MemoryFile file;
    const rebuild::RebuildResult result = rebuild::write_rebuilt(input, placement.output, file);
    FUZZ_CHECK(result.read.error() == 0 && result.written.error() == 0);
    FUZZ_CHECK(file.bytes.size() == placement.output.size);
    return file.bytes;
}

// What an accepted edit must read back as: its text as typed (CR LF as LF), each "<$XX>"
// as the byte XX alone reads, written as an escape where the decoder writes one after a "<".
std::string read_back_as(const dumpers::CharacterTable& table, std::string_view typed) {
    std::string text;
    for (std::size_t at = 0; at < typed.size();) {
        const std::optional<unsigned char> byte = dumpers::escaped_byte(typed.substr(at));
        if (byte) {
            const std::string alone = table.text_of(std::string(1, static_cast<char>(*byte)));
            const bool after_open = !text.empty() && text.back() == '<';
            text += after_open && alone[0] == '$' ? dumpers::escape_of(*byte) : alone;
            at += dumpers::escape_size;
        } else if (typed.substr(at, 2) == "\r\n") {
            ++at;
        } else {
            text += typed[at++];
        }
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t split = bytes.find('\0');
    const std::string_view table_file = bytes.substr(0, split);
    // A first line "#NAME" that names a code page reads the table in it.
    const std::optional<frame::CodePage> encoding =
        table_file.substr(0, 1) == "#" ? frame::code_page_named(table_file.substr(1, table_file.find('\n') - 1))
                                       : std::nullopt;
    const dumpers::ReadTable read_table = dumpers::read_table(table_file, encoding);
    if (read_table.fault) {
        const auto lines = static_cast<std::uint64_t>(std::count(table_file.begin(), table_file.end(), '\n'));
        FUZZ_CHECK(!read_table.table && read_table.fault->line >= 1 && read_table.fault->line <= lines + 1);
        return 0;
    }
    FUZZ_CHECK(read_table.table);
    const dumpers::CharacterTable& table = *read_table.table;

    for (const fixtures::Block& block : blocks) {
        for (const std::string& string : block) {
            const std::string text = table.text_of(string);
            for (std::size_t at = 0; at <= string.size(); ++at) {
                dumpers::StringSink sink;
                dumpers::TableDecoder decoder(table);
                decoder.write(std::string_view(string).substr(0, at), sink);
                decoder.write_last(std::string_view(string).substr(at), sink);
                FUZZ_CHECK(sink.text == text);
            }
        }
    }

    frame::MemoryInput input(script);
    frame::Diagnostics diagnostics("fuzz", recording::null_stream());
    static const dumpers::ScriptLayout layout = *dumpers::read_layout(input, "fuzz", dumpers::bin_format, diagnostics);
    dumpers::StringSink dumped;
    dumpers::TextDump dump(dumped, &table);
    dumpers::dump_blocks(input, "fuzz", dumpers::bin_format, dump, diagnostics);
    const dumpers::ScriptDumperText own_text(input, layout, false, &table);
    const dumpers::ReadDump unchanged = dumpers::read_dump(dumped.text, layout.section_sizes, own_text);
    FUZZ_CHECK(!unchanged.fault);
    const dumpers::Placement same =
        dumpers::place_strings(input, layout, dumped.text, unchanged.strings, false, &table);
    FUZZ_CHECK(!same.fault && same.changed.empty());
    FUZZ_CHECK(rebuilt(input, same) == script);

    if (split == std::string_view::npos) return 0;
    std::string text(bytes.substr(split + 1));
    const dumpers::EditorChanges changes = dumpers::undo_editor(text);
    const dumpers::ScriptDumperText dumper(input, layout, changes.crlf, &table);
    const dumpers::ReadDump read = dumpers::read_dump(text, layout.section_sizes, dumper);
    if (read.fault) {
        FUZZ_CHECK(read.fault->line >= 1 && read.fault->section >= 1);
        return 0;
    }
    FUZZ_CHECK(read.strings.size() == layout.strings.size());
    const dumpers::Placement placement =
        dumpers::place_strings(input, layout, text, read.strings, changes.crlf, &table);
    if (placement.fault || placement.unencodable_count > 0) {
        std::vector<dumpers::DumpFault> faults = placement.unencodable;
        if (placement.fault) faults.push_back(*placement.fault);
        for (const dumpers::DumpFault& fault : faults)
            FUZZ_CHECK(fault.line >= 1 && fault.section >= 1 && fault.string >= 1);
        FUZZ_CHECK(placement.unencodable_count >= placement.unencodable.size() &&
                   placement.unencodable.size() <= dumpers::Placement::most_unencodable);
        return 0;
    }
    std::vector<fixtures::Block> expected = blocks;
    std::size_t i = 0;
    for (fixtures::Block& block : expected) {
        for (std::string& string : block) {
            const std::string_view edited = read.strings[i++];
            if (dumpers::same_but_line_ends(table.text_of(string), edited, changes.crlf)) continue;
            const dumpers::CharacterTable::Encoded encoded = table.bytes_of(edited);
            FUZZ_CHECK(!encoded.stop);
            FUZZ_CHECK(table.text_of(encoded.bytes) == read_back_as(table, table.with_labelled_breaks(edited).text));
            string = encoded.bytes;
        }
    }
    FUZZ_CHECK(support::script_text(dumpers::bin_format, rebuilt(input, placement)) == fixtures::dump_of(expected));
    return 0;
}
