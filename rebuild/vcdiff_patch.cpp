// VCDIFF windows, each held until it is full and then written whole: a window's header
// gives its sections' lengths before them.
#include "vcdiff_patch.hpp"

#include <algorithm>

namespace rebuild {
namespace {

// The magic "VCD" with high bits set, version 0; then a header indicator of 0: no
// secondary compressor, no code table of its own, no application data.
constexpr char file_header[] = {'\xD6', '\xC3', '\xC4', '\x00', '\x00'};
constexpr char vcd_source = 0x01;  // the window copies from the source file
// Entries of the default code table whose size follows in the instructions section.
constexpr char run_sized = 0, add_sized = 1, copy_self_sized = 19;

// An integer as the format writes it: base 128, most significant digit first, each digit
// but the last with its high bit set.
void put_integer(std::string& to, std::uint64_t value) {
    char digits[10];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (count > 1) to += static_cast<char>(digits[--count] | 0x80);
    to += digits[0];
}

}  // namespace

void VcdiffPatch::push(Type type, std::uint64_t length, std::uint64_t input_at, const char* data) {
    if (type == Type::add) data_.append(data, static_cast<std::size_t>(length));
    Instruction* last = instructions_.empty() ? nullptr : &instructions_.back();
    const bool goes_on =
        last && last->type == type && (type != Type::copy || last->input_at + last->length == input_at);
    if (type == Type::run && !goes_on) data_ += '\0';
    if (goes_on) {
        last->length += length;
    } else {
        instructions_.push_back({type, length, input_at});
    }
    target_ += length;
}

std::uint64_t VcdiffPatch::room() {
    if (target_ == window_size && written_) written_ = write_window();
    return window_size - target_;
}

RebuildResult VcdiffPatch::copy(std::uint64_t input_at, std::uint64_t length, const char*) {
    while (length > 0 && written_) {
        const std::uint64_t now = std::min(length, room());
        const bool copies = source_end_ > source_begin_;
        const std::uint64_t begin = copies ? std::min(source_begin_, input_at) : input_at;
        const std::uint64_t end = copies ? std::max(source_end_, input_at + now) : input_at + now;
        // A segment that would grow past a window starts a window of its own.
        if (end - begin > window_size) {
            written_ = write_window();
            continue;
        }
        source_begin_ = begin;
        source_end_ = end;
        push(Type::copy, now, input_at, nullptr);
        input_at += now;
        length -= now;
    }
    return {{}, written_, nullptr};
}

RebuildResult VcdiffPatch::add(const char* bytes, std::size_t length) {
    while (length > 0 && written_) {
        const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(length, room()));
        push(Type::add, now, 0, bytes);
        bytes += now;
        length -= now;
    }
    return {{}, written_, nullptr};
}

RebuildResult VcdiffPatch::zeros(std::uint64_t length) {
    while (length > 0 && written_) {
        const std::uint64_t now = std::min(length, room());
        push(Type::run, now, 0, nullptr);
        length -= now;
    }
    return {{}, written_, nullptr};
}

frame::Status VcdiffPatch::write_window() {
    if (!started_) {
        started_ = true;
        pending_.assign(file_header, sizeof file_header);
    }
    if (target_ == 0) return {};
    std::string instructions, addresses;
    for (const Instruction& instruction : instructions_) {
        instructions += instruction.type == Type::add   ? add_sized
                        : instruction.type == Type::run ? run_sized
                                                        : copy_self_sized;
        put_integer(instructions, instruction.length);
        if (instruction.type == Type::copy) put_integer(addresses, instruction.input_at - source_begin_);
    }
    std::string header;
    const bool copies = source_end_ > source_begin_;
    header += copies ? vcd_source : '\0';
    if (copies) {
        put_integer(header, source_end_ - source_begin_);
        put_integer(header, source_begin_);
    }
    // The delta encoding: the target window's length, a delta indicator of 0 (no section
    // compressed), the three sections' lengths, then the sections.
    std::string encoding;
    put_integer(encoding, target_);
    encoding += '\0';
    put_integer(encoding, data_.size());
    put_integer(encoding, instructions.size());
    put_integer(encoding, addresses.size());
    put_integer(header, encoding.size() + data_.size() + instructions.size() + addresses.size());
    header += encoding;
    frame::Status written = put(header);
    if (written) written = put(data_);
    if (written) written = put(instructions);
    if (written) written = put(addresses);
    instructions_.clear();
    data_.clear();
    target_ = source_begin_ = source_end_ = 0;
    return written;
}

frame::Status VcdiffPatch::put(const std::string& bytes) {
    if (pending_.size() + bytes.size() <= pending_most) {
        pending_ += bytes;
        return {};
    }
    const frame::Status written = file_.write(pending_.data(), pending_.size());
    pending_.clear();
    if (!written || bytes.size() > pending_most) return written ? file_.write(bytes.data(), bytes.size()) : written;
    pending_ = bytes;
    return {};
}

frame::Status VcdiffPatch::finish() {
    if (written_) written_ = write_window();
    if (written_) written_ = file_.write(pending_.data(), pending_.size());
    pending_.clear();
    return written_;
}

}  // namespace rebuild
