// The run of a dumper.
#include "script_format.hpp"

#include <cstdio>
#include <fcntl.h>
#include <memory>

#include "base_name.hpp"
#include "byte_sink.hpp"
#include "output.hpp"

namespace dumpers {

std::uint32_t block_count(std::uint32_t first_word) { return (first_word - 32u) >> 5; }

void dump_blocks(const frame::Input& input, BlockDumper dump_block, TextDump& dump) {
    // Records, block tables and text each keep a window of their own.
    frame::ByteReader records(input), tables(input), strings(input);
    const std::uint32_t blocks = block_count(records.u32le());
    for (std::uint32_t i = 0; i < blocks; ++i) {
        records.seek(std::uint64_t{i} * 32);
        const std::uint64_t block = records.u32le();
        if (records.ended()) return;
        dump.begin_section(std::uint64_t{i} + 1);
        dump_block(tables, strings, block, dump);
        dump.end_section();
    }
}

int run_dump(const ScriptFormat& format, const std::string& input_path,
             frame::Diagnostics& diagnostics) {
    int error = 0;
    const std::unique_ptr<frame::Input> input = frame::open_input(input_path, error);
    if (!input) return diagnostics.fail(input_path, frame::error_text(error));
    if (!format.accepts(*input)) {
        std::fputs(format.rejection, stdout);
        return frame::exit_ok;
    }
    const std::optional<std::string> base = frame::base_name(input_path);
    if (!base) return diagnostics.fail(input_path, frame::no_base_name);
    const std::string dump_path = *base + ".txt";
    frame::Descriptor file = frame::create_output(AT_FDCWD, dump_path, error);
    if (!file) return diagnostics.fail(dump_path, "cannot create: " + frame::error_text(error));

    frame::FileWriter writer(file.get());
    TextDump dump(writer);
    dump_blocks(*input, format.dump_block, dump);
    if ((error = writer.finish()) != 0 || (error = file.close()) != 0) {
        return diagnostics.fail(dump_path, "cannot write: " + frame::error_text(error));
    }
    return frame::exit_ok;
}

}  // namespace dumpers
