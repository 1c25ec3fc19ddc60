// The run of a dumper.
#include "script_format.hpp"

#include <cstdio>
#include <memory>

#include "base_name.hpp"
#include "byte_sink.hpp"
#include "console.hpp"
#include "output.hpp"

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
                  faults.faulty_strings > 1 ? " (" + std::to_string(faults.faulty_strings) + " strings of this block)" : "");
        }
    }

private:
    std::string input_;
    frame::Diagnostics& diagnostics_;
    bool cut_reported_ = false;
};

}  // namespace

void dump_blocks(const frame::Input& input, const std::string& input_name, BlockDumper dump_block,
                 TextDump& dump, frame::Diagnostics& diagnostics) {
    // The records keep a window of their own; each block's header, table and strings
    // share another.
    frame::ByteReader records(input), block_reader(input);
    const std::uint32_t blocks = block_count(records.u32le());
    StringTableDump strings(dump);
    FaultReport report(input_name, diagnostics);
    for (std::uint32_t i = 0; i < blocks && !dump.failed(); ++i) {
        records.seek(std::uint64_t{i} * 32);
        const std::uint32_t block = records.u32le();
        if (records.ended()) {
            report.fault("block record " + std::to_string(std::uint64_t{i} + 1), records.fault());
            return;
        }
        BlockFaults faults;
        dump.begin_section(std::uint64_t{i} + 1);
        dump_block(block_reader, block, strings, faults);
        dump.end_section();
        report.block(std::uint64_t{i} + 1, faults);
    }
}

int run_dump(const ScriptFormat& format, const std::string& input_path,
             frame::Diagnostics& diagnostics) {
    int error = 0;
    const std::unique_ptr<frame::Input> input = frame::open_input(input_path, error);
    if (!input) return diagnostics.fail(frame::quoted(input_path), frame::error_text(error));
    if (!format.accepts(*input, error)) {
        if (error) return diagnostics.fail(frame::quoted(input_path), frame::read_fault_text(error));
        frame::print(stdout, format.rejection);
        return frame::exit_ok;
    }
    const std::optional<std::string> base = frame::base_name(input_path);
    if (!base) return diagnostics.fail(frame::quoted(input_path), frame::no_base_name);
    const std::string dump_path = *base + ".txt";
    const std::unique_ptr<frame::OutputFile> file = frame::create_output_file(dump_path, *input, error);
    if (!file) return diagnostics.fail(frame::quoted(dump_path), "cannot create: " + frame::error_text(error));

    frame::FileWriter writer(*file);
    TextDump dump(writer);
    dump_blocks(*input, input_path, format.dump_block, dump, diagnostics);
    if ((error = writer.finish()) != 0) {
        return diagnostics.fail(frame::quoted(dump_path), "cannot write: " + frame::error_text(error));
    }
    return diagnostics.status();
}

}  // namespace dumpers
