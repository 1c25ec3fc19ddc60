// Fuzzes the dump reader and the string placement: the fuzzer's bytes are an edited dump
// of a fixed script. A dump that is read must give a script whose dump is that dump.
#include <cstdint>
#include <string>

#include "bin_script.hpp"
#include "dump_reader.hpp"
#include "fixtures.hpp"
#include "fuzz_check.hpp"
#include "rebuilt_output.hpp"
#include "recording.hpp"
#include "script_layout.hpp"
#include "string_placement.hpp"

namespace {

const std::string script = fixtures::make_bin(fixtures::dump_fuzz_script());

std::string dump_of(const frame::Input& input) {
    frame::StringSink sink;
    dumpers::TextDump dump(sink);
    frame::Diagnostics diagnostics("fuzz", recording::null_stream());
    dumpers::dump_blocks(input, "fuzz", dumpers::bin_format, dump, diagnostics);
    return sink.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    frame::MemoryInput input(script);
    frame::Diagnostics diagnostics("fuzz", recording::null_stream());
    static const dumpers::ScriptLayout layout = dumpers::read_layout(input, "fuzz", dumpers::bin_format, diagnostics);
    std::string text(reinterpret_cast<const char*>(data), size);
    dumpers::undo_editor(text);
    const dumpers::ReadDump read = dumpers::read_dump(text, layout.section_sizes);
    if (read.fault) {
        FUZZ_CHECK(read.fault->line >= 1 && read.fault->section >= 1);
        return 0;
    }
    FUZZ_CHECK(read.strings.size() == layout.strings.size());
    const dumpers::Placement placement = dumpers::place_strings(input, layout, text, read.strings);
    if (placement.fault) return 0;
    recording::MemoryFile file;
    const frame::RebuildResult result = frame::write_rebuilt(input, placement.output, file);
    FUZZ_CHECK(result.read_error == 0 && result.write_error == 0);
    FUZZ_CHECK(file.bytes.size() == placement.output.size);
    // What was read is exactly what the new script dumps.
    frame::MemoryInput rebuilt(file.bytes);
    FUZZ_CHECK(dump_of(rebuilt) == text);
    return 0;
}
