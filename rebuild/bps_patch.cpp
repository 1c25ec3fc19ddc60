// BPS actions, each a varint of its length less one and its kind, and the CRCs.
#include "bps_patch.hpp"

#include <algorithm>

#include "copy_buffer.hpp"
#include "crc32.hpp"
#include "little_endian.hpp"

namespace rebuild {
namespace {

constexpr std::size_t pending_most = 64 * 1024;
// Runs of zeros shorter than this are new bytes; longer ones one zero and a TargetCopy of
// it over itself.
constexpr std::uint64_t shortest_copied_run = 16;

// The CRC of `crc` carried on over the input's bytes [from, end): holes, which read as
// zeros, are counted unread.
frame::Status carry_crc(const frame::Input& input, std::uint64_t from, std::uint64_t end, std::uint32_t& crc) {
    const frame::CopyBuffer buffer;
    while (from < end) {
        const std::uint64_t data = std::min(input.data_from(from), end);
        crc = crc32_zeros(crc, data - from);
        from = data;
        const std::uint64_t hole = std::min(std::max(input.hole_from(from), from + 1), end);
        while (from < hole) {
            const std::size_t now =
                static_cast<std::size_t>(std::min<std::uint64_t>(frame::CopyBuffer::size, hole - from));
            TRY(input.read_at(from, buffer.get(), now));
            crc = crc32_update(crc, buffer.get(), now);
            from += now;
        }
    }
    return {};
}

}  // namespace

BpsPatch::BpsPatch(frame::OutputFile& file, const frame::Input& input, std::uint64_t output_size)
    : file_(file), input_(input) {
    put("BPS1", 4);
    put_varint(input.size());
    put_varint(output_size);
    put_varint(0);  // no metadata
}

void BpsPatch::put(const char* bytes, std::size_t count) {
    patch_crc_ = crc32_update(patch_crc_, bytes, count);
    pending_.append(bytes, count);
    if (pending_.size() >= pending_most && written_) {
        written_ = file_.write(pending_.data(), pending_.size());
        pending_.clear();
    }
}

// Seven bits at a time, least significant first, the last with its high bit set; each
// byte but the last stands for one more than its bits, so that no value has two forms.
void BpsPatch::put_varint(std::uint64_t value) {
    for (;;) {
        const char low = static_cast<char>(value & 0x7F);
        value >>= 7;
        if (value == 0) {
            const char last = static_cast<char>(low | 0x80);
            put(&last, 1);
            return;
        }
        put(&low, 1);
        --value;
    }
}

void BpsPatch::put_action(Action action, std::uint64_t length) { put_varint((length - 1) << 2 | action); }

// The distance from the last copy's end, its sign in the lowest bit.
void BpsPatch::put_offset(std::uint64_t to, std::uint64_t& from) {
    put_varint(to >= from ? (to - from) << 1 : (from - to) << 1 | 1);
}

frame::Status BpsPatch::read_source_to(std::uint64_t end) {
    if (end <= source_done_) return {};
    frame::Status read = carry_crc(input_, source_done_, end, source_crc_);
    source_done_ = end;
    return read;
}

RebuildResult BpsPatch::copy(std::uint64_t input_at, std::uint64_t length, const char* bytes) {
    if (!read_ || !written_) return result();
    if (input_at == output_at_ && input_at >= source_done_) {
        // The input's own bytes where they stand: their CRC is the source's too.
        if (!(read_ = read_source_to(input_at))) return result();
        std::uint32_t kept = 0;
        if (!(read_ = carry_crc(input_, input_at, input_at + length, kept))) return result();
        source_crc_ = crc32_combine(source_crc_, kept, length);
        source_done_ = input_at + length;
        target_crc_ = crc32_combine(target_crc_, kept, length);
        put_action(source_read, length);
    } else {
        std::uint32_t copied = 0;
        if (bytes) {
            copied = crc32_update(0, bytes, static_cast<std::size_t>(length));
        } else if (!(read_ = carry_crc(input_, input_at, input_at + length, copied))) {
            return result();
        }
        target_crc_ = crc32_combine(target_crc_, copied, length);
        put_action(source_copy, length);
        put_offset(input_at, source_relative_);
        source_relative_ = input_at + length;
    }
    output_at_ += length;
    return result();
}

RebuildResult BpsPatch::add(const char* bytes, std::size_t length) {
    if (!read_ || !written_ || length == 0) return result();
    target_crc_ = crc32_update(target_crc_, bytes, length);
    put_action(target_read, length);
    put(bytes, length);
    output_at_ += length;
    return result();
}

RebuildResult BpsPatch::zeros(std::uint64_t length) {
    static const char none[shortest_copied_run] = {};
    if (length < shortest_copied_run) return add(none, static_cast<std::size_t>(length));
    if (const RebuildResult added = add(none, 1); !added.written) return added;
    // Each byte copied is the one just written before it.
    put_action(target_copy, length - 1);
    put_offset(output_at_ - 1, target_relative_);
    target_relative_ = output_at_ - 1 + length - 1;
    target_crc_ = crc32_zeros(target_crc_, length - 1);
    output_at_ += length - 1;
    return result();
}

RebuildResult BpsPatch::finish() {
    if (read_ && written_) read_ = read_source_to(input_.size());
    if (!read_ || !written_) return result();
    for (const std::uint32_t crc : {source_crc_, target_crc_}) {
        const std::string bytes = frame::u32le_bytes(crc);
        put(bytes.data(), bytes.size());
    }
    pending_ += frame::u32le_bytes(patch_crc_);
    if (written_) written_ = file_.write(pending_.data(), pending_.size());
    pending_.clear();
    return result();
}

}  // namespace rebuild
