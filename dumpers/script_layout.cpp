// The script walk recorded instead of dumped.
#include "script_layout.hpp"

namespace dumpers {
namespace {

class LayoutRecorder final : public ScriptVisitor {
public:
    explicit LayoutRecorder(ScriptLayout& layout) : layout_(layout) {}

    void begin_block(std::uint64_t number, std::uint64_t block, std::uint64_t header_size) override {
        section_ = number;
        layout_.section_sizes.push_back(0);
        const std::uint64_t record = (number - 1) * block_record_size;
        layout_.occupied.add({record, record + block_record_size});
        layout_.occupied.add({block, block + header_size});
    }

    void string(frame::ByteReader& reader, const StringRef& ref) override {
        std::uint64_t length = 0;
        for (;;) {
            const frame::ByteReader::StringPiece piece = reader.string_piece(ref.position + length);
            length += piece.bytes.size();
            if (piece.last) break;
        }
        const bool terminated = ref.position < reader.size() && length < reader.size() - ref.position;
        const ScriptString string{section_, ++layout_.section_sizes.back(), ref.position, length,
                                  terminated, ref.base, ref.field_at, ref.entry_at, ref.entry_size};
        layout_.strings.push_back(string);
        layout_.occupied.add({ref.entry_at, ref.entry_at + ref.entry_size});
        layout_.occupied.add(string.space());
    }

    void end_block() override {}

private:
    ScriptLayout& layout_;
    std::uint64_t section_ = 0;
};

}  // namespace

ScriptLayout read_layout(const frame::Input& input, const ScriptFormat& format) {
    ScriptLayout layout;
    LayoutRecorder recorder(layout);
    walk_blocks(input, format, recorder);
    layout.occupied.seal();
    return layout;
}

}  // namespace dumpers
