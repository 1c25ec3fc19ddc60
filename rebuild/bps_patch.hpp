// A patch in BPS, the format ROM patchers apply: "BPS1", the source's and the target's
// sizes and an empty metadata as varints, the actions (SourceRead, TargetRead, SourceCopy,
// TargetCopy), then the CRC-32 of the source, of the target and of the patch before its
// last four bytes, least significant byte first. An applier refuses a source whose CRC
// differs.
//
// The source's CRC reads the whole input once, in order (holes of a sparse one are counted
// unread); the target's is joined from the CRCs of its parts (crc32_combine): the input's
// ranges it keeps, taken from the same read, and the new bytes as they are written. The
// output is never read.
#pragma once

#include <cstdint>
#include <string>

#include "input.hpp"
#include "output.hpp"
#include "patch_steps.hpp"

namespace rebuild {

class BpsPatch final : public PatchSteps {
public:
    // A patch from `input` to an output of `output_size` bytes; the header is written at once.
    BpsPatch(frame::OutputFile& file, const frame::Input& input, std::uint64_t output_size);

    RebuildResult copy(std::uint64_t input_at, std::uint64_t length, const char* bytes) override;
    RebuildResult add(const char* bytes, std::size_t length) override;
    RebuildResult zeros(std::uint64_t length) override;
    // The rest of the source's CRC, then the three CRCs.
    RebuildResult finish();

private:
    enum Action : std::uint64_t { source_read = 0, target_read = 1, source_copy = 2, target_copy = 3 };

    void put_varint(std::uint64_t value);
    void put_action(Action action, std::uint64_t length);
    void put_offset(std::uint64_t to, std::uint64_t& from);
    void put(const char* bytes, std::size_t count);
    // The input's CRC carried on to `end`, its bytes up to there read.
    frame::Status read_source_to(std::uint64_t end);
    RebuildResult result() const { return {read_, written_, nullptr}; }

    frame::OutputFile& file_;
    const frame::Input& input_;
    std::string pending_;  // written in large parts
    std::uint32_t patch_crc_ = 0;
    std::uint32_t source_crc_ = 0, target_crc_ = 0;
    std::uint64_t source_done_ = 0;  // the source's CRC covers its bytes up to here
    std::uint64_t output_at_ = 0;
    std::uint64_t source_relative_ = 0, target_relative_ = 0;  // where the last copies ended
    frame::Status read_, written_;                             // the first failure of each, after which nothing is done
};

}  // namespace rebuild
