// The script walk recorded instead of dumped.
#include "script_layout.hpp"

namespace dumpers {
namespace {

class LayoutRecorder final : public ScriptVisitor {
public:
    explicit LayoutRecorder(ScriptLayout& layout) : layout_(layout) {}

    void begin_block(std::uint64_t number, std::uint32_t block, std::uint64_t header_size) override {
        section_ = number;
        layout_.section_sizes.push_back(0);
        const std::uint64_t record = (number - 1) * block_record_size;
        layout_.occupied.add({record, record + block_record_size});
        layout_.occupied.add({block, std::uint64_t{block} + header_size});
    }

    void strings(frame::ByteReader& reader, const StringTable& table, BlockFaults& faults) override {
        positions_.clear();
        read_string_positions(reader, table, faults,
                              [this](std::size_t, std::uint32_t position) { positions_.push_back(position); });
        for (std::size_t i = 0; i < positions_.size(); ++i) {
            std::uint64_t length = 0;
            const int fault = reader.read_string(positions_[i], [&length](std::string_view piece) {
                length += piece.size();
                return true;
            });
            faults.note_string(i, fault);
            const std::uint64_t entry = table.entry(i);
            const ScriptString string{section_, ++layout_.section_sizes.back(), positions_[i], length,
                                      fault == 0, table.base, entry + table.offset_at};
            layout_.strings.push_back(string);
            layout_.occupied.add({entry, entry + table.entry_size});
            layout_.occupied.add(string.space());
        }
    }

    void end_block() override {}

private:
    ScriptLayout& layout_;
    std::uint64_t section_ = 0;
    std::vector<std::uint32_t> positions_;  // of the block in hand, kept from block to block
};

}  // namespace

ScriptLayout read_layout(const frame::Input& input, const std::string& input_name, const ScriptFormat& format,
                         frame::Diagnostics& diagnostics) {
    ScriptLayout layout;
    LayoutRecorder recorder(layout);
    layout.read_error = walk_blocks(input, input_name, format, recorder, diagnostics);
    layout.occupied.seal();
    return layout;
}

}  // namespace dumpers
