// Fuzzes the dump reader and the string placement: the fuzzer's bytes are an edited dump
// of a fixed script, with or without each string's original above it. A dump that is read must give a script whose dump
// is that dump, but for strings that differ from the script's only in their line ends, which stay the script's.
#include <cstdint>
#include <string>

#include "bin_script.hpp"
#include "dump_originals.hpp"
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

namespace {

const std::vector<fixtures::Block> blocks = fixtures::dump_fuzz_script();
const std::string script = fixtures::make_bin(blocks);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    frame::MemoryInput input(script);
    frame::Diagnostics diagnostics("fuzz", recording::null_stream());
    static const dumpers::ScriptLayout layout = *dumpers::read_layout(input, "fuzz", dumpers::bin_format, diagnostics);
    std::string text(reinterpret_cast<const char*>(data), size);
    const dumpers::EditorChanges changes = dumpers::undo_editor(text);
    const bool originals = dumpers::has_originals(text, layout.section_sizes);
    const dumpers::ScriptDumperText dumper(input, layout, changes.crlf, nullptr, originals);
    const dumpers::ReadDump read = dumpers::read_dump(text, layout.section_sizes, dumper, originals);
    if (read.fault) {
        FUZZ_CHECK(read.fault->line >= 1 && read.fault->section >= 1);
        return 0;
    }
    FUZZ_CHECK(read.strings.size() == layout.strings.size());
    for (std::size_t k = 0; originals && k < read.strings.size(); ++k) {
        // The original read above a string is what its lines there write.
        const std::size_t start = static_cast<std::size_t>(read.strings[k].data() - text.data()) - 7;
        const std::optional<std::string> original = dumpers::original_above(text, read.strings[k]);
        const std::string lines = original ? dumpers::original_lines(*original) : "";
        FUZZ_CHECK(lines.size() <= start && text.compare(start - lines.size(), lines.size(), lines) == 0);
    }
    const dumpers::Placement placement = dumpers::place_strings(input, layout, text, read.strings, changes.crlf);
    if (placement.fault) return 0;
    recording::MemoryFile file;
    const rebuild::RebuildResult result = rebuild::write_rebuilt(input, placement.output, file);
    FUZZ_CHECK(result.read.error() == 0 && result.written.error() == 0);
    FUZZ_CHECK(file.bytes.size() == placement.output.size);
    // What was read is what the new script dumps.
    std::vector<fixtures::Block> expected = blocks;
    std::size_t i = 0;
    for (fixtures::Block& block : expected) {
        for (std::string& string : block) {
            const std::string_view edited = read.strings[i++];
            if (!dumpers::same_but_line_ends(string, edited, changes.crlf)) string = edited;
        }
    }
    FUZZ_CHECK(support::script_text(dumpers::bin_format, file.bytes) == fixtures::dump_of(expected));
    return 0;
}
