// The script walk recorded instead of dumped.
#include "script_layout.hpp"

#include <algorithm>

#include "string_reading.hpp"
#include "string_table.hpp"

namespace dumpers {
namespace {

// Walks a script's blocks and records where everything lies, without writing a dump. read_layout
// hands a LayoutRecorder to walk_blocks; begin_block opens a section and marks the block's record
// and header as occupied, then strings measures the block's strings and appends them to the shared
// layout. begin_block has to come first, since strings counts into the last section size.
// string_bytes later fetches a recorded string's bytes again from its position and length.
class LayoutRecorder final : public ScriptVisitor {
public:
    LayoutRecorder(ScriptLayout& layout, std::uint64_t most_strings) : layout_(layout), most_strings_(most_strings) {}

    void begin_block(std::uint64_t number, std::uint32_t block, std::uint64_t header_size) override {
        section_ = number;
        layout_.section_sizes.push_back(0);
        const std::uint64_t record = (number - 1) * block_record_size;
        layout_.occupied.add({record, record + block_record_size});
        // Widened before adding, so a block near the top of the 32-bit range gets an end past it,
        // not a wrapped one.
        layout_.occupied.add({block, std::uint64_t{block} + header_size});
    }

    void strings(frame::ByteReader& reader, const StringTable& table, BlockFaults& faults) override {
        keys_.clear();
        read_string_positions(reader, table, faults, [this](std::size_t index, std::uint32_t position) {
            keys_.push_back(string_key(position, index));
        });
        // Checked before any string of the block is measured or recorded, so a refused block
        // leaves its section size at 0 and stopped() turns true.
        if (layout_.strings.size() + keys_.size() > most_strings_) {
            layout_.too_many = true;
            return;
        }
        // Measured in position order, so that strings stored out of table order (as those an
        // inserter moved are) cost no window read each; recorded and reported in table order.
        by_position_ = keys_;
        sort_by_position(by_position_);
        measured_.resize(keys_.size());
        for (const std::uint64_t key : by_position_) {
            Measured& string = measured_[index_of(key)];
            // measured_ is reused from block to block and resize keeps old elements, so the length
            // must restart at 0 before pieces are added.
            string.length = 0;
            string.fault = read_string(reader, position_of(key), [&string](std::string_view piece) {
                string.length += piece.size();
                return true;
            });
        }
        for (std::size_t i = 0; i < keys_.size(); ++i) {
            faults.note_string(i, measured_[i].fault);
            const std::uint64_t entry = table.entry(i);
            // The section's size is raised first and then used as the number, so its first string
            // gets 1 and its size ends as the count.
            const ScriptString string{section_,
                                      ++layout_.section_sizes.back(),
                                      position_of(keys_[i]),
                                      measured_[i].length,
                                      measured_[i].fault == 0,
                                      table.base,
                                      entry + table.offset_at};
            layout_.strings.push_back(string);
            layout_.occupied.add({entry, entry + table.entry_size});
            // Added once per string even when two share bytes: put_string overwrites in place only
            // where the count of overlapping ranges is 1.
            layout_.occupied.add(string.space());
        }
    }

    void end_block() override {}
    bool stopped() const override { return layout_.too_many; }

private:
    ScriptLayout& layout_;
    const std::uint64_t most_strings_;
    std::uint64_t section_ = 0;
    // Of the block in hand, kept from block to block: its strings' keys in table order and
    // in position order, and what was found of each.
    struct Measured {
        std::uint64_t length;
        int fault;
    };
    std::vector<std::uint64_t> keys_, by_position_;
    std::vector<Measured> measured_;
};

}  // namespace

frame::Result<ScriptLayout> read_layout(const frame::Input& input, const std::string& input_name,
                                        const ScriptFormat& format, frame::Diagnostics& diagnostics) {
    ScriptLayout layout;
    // An input of 1000 bytes allows 250 strings in all.
    LayoutRecorder recorder(layout, input.size() / 4);
    const WalkFaults faults = walk_blocks(input, input_name, format, recorder, diagnostics);
    if (faults.read_error) return frame::failure(faults.read_error);
    layout.cut_off = faults.cut_off;
    // Sealed only once the walk has added its last range.
    layout.occupied.seal();
    return layout;
}

std::string string_bytes(frame::ByteReader& reader, const ScriptString& string) {
    std::string bytes;
    for (std::uint64_t done = 0; done < string.length;) {
        const StringPiece piece = string_piece(reader, string.position + done);
        // An empty piece would leave done unchanged and loop forever; the result is then shorter
        // than string.length.
        if (piece.bytes.empty()) break;
        bytes.append(piece.bytes);
        done += piece.bytes.size();
    }
    return bytes;
}

}  // namespace dumpers
