// A BPS applier of the tests' own, from the format alone: "BPS1", the source's and the
// target's sizes and the metadata's as varints, the metadata, actions until the last 12
// bytes, then the CRC-32 of the source, of the target and of the patch before its own, each
// least significant byte first. It refuses a patch whose source is not the one given.
#pragma once

#include <cstdint>
#include <string>

namespace bps {

// CRC-32 (reflected, polynomial 0xEDB88320, all ones in and out), a bit at a time: a
// second computation beside the tools' own.
inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= static_cast<unsigned char>(byte);
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

struct Applied {
    std::string target;
    std::string refusal;  // empty when applied
};

inline Applied apply(const std::string& source, const std::string& patch) {
    std::size_t at = 4;
    bool cut = false;
    const auto byte = [&]() -> unsigned {
        if (at >= patch.size()) {
            cut = true;
            return 0x80;
        }
        return static_cast<unsigned char>(patch[at++]);
    };
    // Seven bits at a time, least significant first, until a byte with its high bit set;
    // each byte before that stands for one more than its bits.
    const auto varint = [&] {
        std::uint64_t value = 0, shift = 1;
        for (;;) {
            const unsigned x = byte();
            value += (x & 0x7F) * shift;
            if (x & 0x80) return value;
            shift <<= 7;
            value += shift;
        }
    };
    const auto u32_at = [&](std::size_t from) {
        std::uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(patch[from + i]);
        return value;
    };
    if (patch.size() < 4 + 3 + 12 || patch.compare(0, 4, "BPS1") != 0) return {"", "not a BPS patch"};
    if (crc32(patch.substr(0, patch.size() - 4)) != u32_at(patch.size() - 4)) return {"", "patch damaged"};
    const std::uint64_t source_size = varint(), target_size = varint(), metadata = varint();
    if (source.size() != source_size) return {"", "source of the wrong size"};
    if (crc32(source) != u32_at(patch.size() - 12)) return {"", "wrong source"};
    at += metadata;
    const std::size_t actions_end = patch.size() - 12;
    std::string target;
    std::uint64_t source_relative = 0, target_relative = 0;
    const auto relative = [&](std::uint64_t& offset) {
        const std::uint64_t step = varint();
        offset = step & 1 ? offset - (step >> 1) : offset + (step >> 1);
    };
    while (at < actions_end && !cut) {
        const std::uint64_t action = varint();
        const std::uint64_t length = (action >> 2) + 1;
        if (target.size() + length > target_size) return {"", "action past the target's size"};
        switch (action & 3) {
            case 0:  // SourceRead: the source's bytes where the target is
                if (target.size() + length > source.size()) return {"", "SourceRead past the source"};
                target += source.substr(target.size(), length);
                break;
            case 1:  // TargetRead: bytes of the patch
                if (at + length > actions_end) return {"", "TargetRead past the actions"};
                target += patch.substr(at, length);
                at += length;
                break;
            case 2:  // SourceCopy
                relative(source_relative);
                if (source_relative + length > source.size()) return {"", "SourceCopy past the source"};
                target += source.substr(source_relative, length);
                source_relative += length;
                break;
            default:  // TargetCopy, a byte at a time: it may copy what it writes
                relative(target_relative);
                if (target_relative >= target.size()) return {"", "TargetCopy from past the target"};
                for (std::uint64_t i = 0; i < length; ++i) target += target[target_relative++];
                break;
        }
    }
    if (cut || at != actions_end) return {"", "actions cut short"};
    if (target.size() != target_size) return {"", "target of the wrong size"};
    if (crc32(target) != u32_at(patch.size() - 8)) return {"", "target's CRC differs"};
    return {target, ""};
}

}  // namespace bps
