// The block walk shared by both script formats, and the run of a dumper.
#include "script_format.hpp"

#include <cstdio>
#include <fcntl.h>
#include <memory>

#include "base_name.hpp"
#include "byte_sink.hpp"
#include "output.hpp"

namespace dumpers {

std::uint32_t block_count(std::uint32_t first_word) { return (first_word - 32u) >> 5; }

std::uint64_t string_position(std::uint64_t base, std::uint32_t offset) { return base + offset; }

std::optional<std::uint32_t> offset_to(std::uint64_t base, std::uint64_t position) {
    if (position < base || position - base > 0xFFFFFFFFu) return std::nullopt;
    return static_cast<std::uint32_t>(position - base);
}

void walk_strings(frame::ByteReader& reader, const StringTable& table, ScriptVisitor& visitor) {
    constexpr int batch_size = 1024;
    StringRef strings[batch_size];
    for (int next = 0; next < table.count;) {
        int batch = 0;
        bool table_ended = false;
        for (; batch < batch_size && next + batch < table.count; ++batch) {
            const std::uint64_t entry =
                table.first_entry + static_cast<std::uint64_t>(next + batch) * table.entry_size;
            reader.seek(entry + table.offset_at);
            const std::uint32_t offset = reader.u32le();
            if ((table_ended = reader.ended())) break;
            strings[batch] = {string_position(table.base, offset), table.base, entry,
                              table.entry_size, entry + table.offset_at};
        }
        for (int i = 0; i < batch; ++i) visitor.string(reader, strings[i]);
        if (table_ended) return;
        next += batch;
    }
}

void walk_blocks(const frame::Input& input, const ScriptFormat& format, ScriptVisitor& visitor) {
    // The records keep a window of their own; each block's header, table and strings
    // share another.
    frame::ByteReader records(input), block_reader(input);
    const std::uint32_t blocks = block_count(records.u32le());
    for (std::uint32_t i = 0; i < blocks; ++i) {
        records.seek(std::uint64_t{i} * block_record_size);
        const std::uint64_t block = records.u32le();
        if (records.ended()) return;
        visitor.begin_block(std::uint64_t{i} + 1, block, format.header_size);
        format.walk_block(block_reader, block, visitor);
        visitor.end_block();
    }
}

namespace {

class DumpWriter final : public ScriptVisitor {
public:
    explicit DumpWriter(TextDump& dump) : dump_(dump) {}
    void begin_block(std::uint64_t number, std::uint64_t, std::uint64_t) override {
        dump_.begin_section(number);
    }
    void string(frame::ByteReader& reader, const StringRef& string) override {
        dump_.dump_string(reader, string.position);
    }
    void end_block() override { dump_.end_section(); }

private:
    TextDump& dump_;
};

}  // namespace

void dump_blocks(const frame::Input& input, const ScriptFormat& format, TextDump& dump) {
    DumpWriter writer(dump);
    walk_blocks(input, format, writer);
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
    dump_blocks(*input, format, dump);
    if ((error = writer.finish()) != 0 || (error = file.close()) != 0) {
        return diagnostics.fail(dump_path, "cannot write: " + frame::error_text(error));
    }
    return frame::exit_ok;
}

}  // namespace dumpers
