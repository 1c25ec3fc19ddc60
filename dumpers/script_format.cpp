// The block walk shared by both script formats, and the run of a dumper.
#include "script_format.hpp"

#include <cstdio>
#include <memory>

#include "byte_sink.hpp"
#include "change_report.hpp"
#include "code_page_text.hpp"
#include "console.hpp"
#include "earlier_file.hpp"
#include "output.hpp"
#include "run_input.hpp"
#include "script_options.hpp"

namespace dumpers {

std::uint32_t block_count(std::uint32_t first_word) { return (first_word - 32u) >> 5; }

namespace {

// Reports faults of `input_name`. Everything after the first place found cut off by the
// end of the input is cut off too, so only that first place is reported; failed reads are
// reported wherever they happen.
class FaultReport {
public:
    FaultReport(const std::string& input_name, frame::Diagnostics& diagnostics)
        : input_(frame::quoted(input_name)), diagnostics_(diagnostics) {}

    void fault(const std::string& where, int fault, const std::string& more = "") {
        if (fault != 0 && fault != frame::error_cut_off && read_error_ == 0) read_error_ = fault;
        if (fault == 0 || (fault == frame::error_cut_off && cut_reported_)) return;
        cut_reported_ = cut_reported_ || fault == frame::error_cut_off;
        diagnostics_.warn(input_ + ": " + where, frame::read_fault_text(fault) + more);
    }

    void block(std::uint64_t number, const BlockFaults& faults) {
        const std::string block = "block " + std::to_string(number);
        fault(block + ", header", faults.header);
        fault(block + ", string table", faults.table);
        if (faults.faulty_strings > 0) {
            fault(block + ", string " + std::to_string(faults.first_string), faults.string,
                  faults.faulty_strings > 1 ? " (" + std::to_string(faults.faulty_strings) + " strings of this block)"
                                            : "");
        }
    }

    WalkFaults faults() const { return {read_error_, cut_reported_}; }

private:
    std::string input_;
    frame::Diagnostics& diagnostics_;
    bool cut_reported_ = false;
    int read_error_ = 0;
};

class DumpWriter final : public ScriptVisitor {
public:
    explicit DumpWriter(TextDump& dump) : dump_(dump), tables_(dump) {}
    void begin_block(std::uint64_t number, std::uint32_t, std::uint64_t) override { dump_.begin_section(number); }
    void strings(frame::ByteReader& reader, const StringTable& table, BlockFaults& faults) override {
        tables_.dump(reader, table, faults);
    }
    void end_block() override { dump_.end_section(); }
    bool stopped() const override { return dump_.failed(); }

private:
    TextDump& dump_;
    StringTableDump tables_;  // its memory serves block after block
};

}  // namespace

WalkFaults walk_blocks(const frame::Input& input, const std::string& input_name, const ScriptFormat& format,
                       ScriptVisitor& visitor, frame::Diagnostics& diagnostics) {
    // The records keep a window of their own; each block's header, table and strings
    // share another.
    frame::ByteReader records(input), block_reader(input);
    const std::uint32_t blocks = block_count(records.u32le());
    FaultReport report(input_name, diagnostics);
    for (std::uint32_t i = 0; i < blocks && !visitor.stopped(); ++i) {
        records.seek(std::uint64_t{i} * block_record_size);
        const std::uint32_t block = records.u32le();
        if (records.ended()) {
            report.fault("block record " + std::to_string(std::uint64_t{i} + 1), records.fault());
            break;
        }
        BlockFaults faults;
        visitor.begin_block(std::uint64_t{i} + 1, block, format.header_size);
        format.walk_block(block_reader, block, visitor, faults);
        visitor.end_block();
        report.block(std::uint64_t{i} + 1, faults);
    }
    return report.faults();
}

void dump_blocks(const frame::Input& input, const std::string& input_name, const ScriptFormat& format, TextDump& dump,
                 frame::Diagnostics& diagnostics) {
    DumpWriter writer(dump);
    walk_blocks(input, input_name, format, writer, diagnostics);
}

int run_dump(const ScriptFormat& format, const frame::Request& request, std::FILE* out,
             frame::Diagnostics& diagnostics) {
    std::optional<StringsTable> table;
    if (reads_through_table(request) && !(table = load_strings_table(request, diagnostics))) {
        return diagnostics.status();
    }
    const std::string& input_path = request.input_path;
    const std::unique_ptr<frame::Input> input =
        frame::open_run_input(input_path, {"the script", format.extension}, diagnostics);
    if (!input) return diagnostics.status();
    const frame::Result<bool> accepted = format.accepts(*input);
    if (!accepted) return diagnostics.fail(frame::named(accepted.failure(), frame::quoted(input_path), "read"));
    if (!*accepted) {
        frame::print(out, format.rejection);
        diagnostics.turned_away(format.rejection);
        return frame::exit_ok;
    }
    const std::optional<std::string> base = frame::run_base_name(input_path, diagnostics);
    if (!base) return diagnostics.status();
    const std::string dump_path = *base + ".txt";
    // What may not be at the dump's name is refused before anything is written; an earlier
    // dump there is compared with the new one once it is written.
    if (frame::refused_special_file(dump_path, diagnostics)) return diagnostics.status();
    // The table is read as the script is: the dump never takes its place.
    std::vector<frame::FileIdentity> read;
    if (table && table->file) read.push_back(*table->file);
    {
        const frame::Result<std::unique_ptr<frame::Input>> earlier = frame::open_replaced_file(dump_path, *input);
        if (!earlier) return diagnostics.fail(frame::named(earlier.failure(), frame::quoted(dump_path), "create"));
        if (*earlier && table && table->file && (*earlier)->identity().same_as(*table->file)) {
            return diagnostics.fail(frame::failure(frame::error_output_is_input, frame::quoted(dump_path), "create"));
        }
    }
    frame::Result<std::unique_ptr<frame::StagedFile>> created =
        frame::create_staged_file(dump_path, *input, std::move(read), frame::Staged::afresh);
    if (!created) return diagnostics.fail(frame::named(created.failure(), frame::quoted(dump_path), "create"));
    const std::unique_ptr<frame::StagedFile> file = created.take();

    dumpers::FileWriter writer(*file);
    TextDump dump(writer, table ? &table->table : nullptr, request.has(with_original_option));
    dump_blocks(*input, input_path, format, dump, diagnostics);
    if (const frame::Status written = writer.finish(); !written) {
        return diagnostics.fail(frame::named(written.failure(), frame::quoted(dump_path)));
    }
    if (const std::size_t not_utf8 = dump.not_utf8_strings()) {
        diagnostics.note(frame::quoted(dump_path),
                         rebuild::counted(not_utf8, "string") + (not_utf8 == 1 ? " holds" : " hold") +
                             " bytes that are not UTF-8: an editor must keep the dump's bytes as they are, not "
                             "convert it to UTF-8, or dump with --table FILE");
    }
    // Dumping again after hours of translating keeps the translation: an earlier dump that
    // differs is kept as its backup, and the run says so.
    if (const int failed = frame::report_commit(frame::commit_keeping_earlier(*file, dump_path, *input), dump_path,
                                                "dump", diagnostics)) {
        return failed;
    }
    return diagnostics.status();
}

}  // namespace dumpers
