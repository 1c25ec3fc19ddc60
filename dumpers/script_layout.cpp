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

    int string(frame::ByteReader& reader, const StringRef& ref) override {
        std::uint64_t length = 0;
        int fault = 0;
        for (;;) {
            const frame::ByteReader::StringPiece piece = reader.string_piece(ref.position + length);
            length += piece.bytes.size();
            if (piece.last) {
                fault = piece.fault;
                break;
            }
        }
        const ScriptString string{section_, ++layout_.section_sizes.back(), ref.position, length,
                                  fault == 0, ref.base, ref.offset_at};
        layout_.strings.push_back(string);
        layout_.occupied.add({ref.entry_at, ref.entry_at + ref.entry_size});
        layout_.occupied.add(string.space());
        return fault;
    }

    void end_block() override {}

private:
    ScriptLayout& layout_;
    std::uint64_t section_ = 0;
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
