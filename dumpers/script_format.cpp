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

void dump_strings(frame::ByteReader& reader, const StringTable& table, TextDump& dump) {
    constexpr int batch_size = 1024;
    std::uint64_t positions[batch_size];
    for (int next = 0; next < table.count;) {
        int batch = 0;
        bool table_ended = false;
        for (; batch < batch_size && next + batch < table.count; ++batch) {
            reader.seek(table.first_entry + static_cast<std::uint64_t>(next + batch) * table.entry_size +
                        table.offset_at);
            const std::uint32_t offset = reader.u32le();
            if ((table_ended = reader.ended())) break;
            positions[batch] = table.base + offset;
        }
        for (int i = 0; i < batch; ++i) dump.dump_string(reader, positions[i]);
        if (table_ended) return;
        next += batch;
    }
}

void dump_blocks(const frame::Input& input, BlockDumper dump_block, TextDump& dump) {
    // The records keep a window of their own; each block's header, table and strings
    // share another.
    frame::ByteReader records(input), block_reader(input);
    const std::uint32_t blocks = block_count(records.u32le());
    for (std::uint32_t i = 0; i < blocks; ++i) {
        records.seek(std::uint64_t{i} * 32);
        const std::uint64_t block = records.u32le();
        if (records.ended()) return;
        dump.begin_section(std::uint64_t{i} + 1);
        dump_block(block_reader, block, dump);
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
