// A patch in VCDIFF (RFC 3284), as `xdelta3 -d -s input patch output` applies it: the
// default code table, no secondary compression, no application header. Each window
// rebuilds at most 8 MiB of the output (the decoder's default window; its hard limit is
// 16 MiB) from a source segment of at most 8 MiB of the input, with COPY from that segment
// (VCD_SELF addresses), ADD of new bytes and RUN of zeros. Positions in the input are
// 64-bit integers, as the format's integers allow.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output.hpp"
#include "patch_steps.hpp"

namespace rebuild {

class VcdiffPatch final : public PatchSteps {
public:
    static constexpr std::uint64_t window_size = 8 << 20;

    explicit VcdiffPatch(frame::OutputFile& file) : file_(file) { data_.reserve(window_size); }

    RebuildResult copy(std::uint64_t input_at, std::uint64_t length, const char* bytes) override;
    RebuildResult add(const char* bytes, std::size_t length) override;
    RebuildResult zeros(std::uint64_t length) override;
    // The last window; the failure of the write that failed, if one did.
    frame::Status finish();

private:
    enum class Type { add, run, copy };
    struct Instruction {
        Type type;
        std::uint64_t length;
        std::uint64_t input_at;  // of a copy
    };

    // Appends an instruction of `length` bytes, joined to the last one when it goes on
    // from it; `data` for an add, the run's one byte for the first of a run.
    void push(Type type, std::uint64_t length, std::uint64_t input_at, const char* data);
    // The room left in the window, written out first when it is full.
    std::uint64_t room();
    frame::Status write_window();
    // Gathers writes into parts of up to pending_most bytes: a window that only copies is a
    // few dozen bytes.
    frame::Status put(const std::string& bytes);

    static constexpr std::size_t pending_most = 64 * 1024;

    frame::OutputFile& file_;
    frame::Status written_;  // the first write that failed, after which nothing is written
    bool started_ = false;
    std::string pending_;
    std::vector<Instruction> instructions_;
    std::string data_;                                 // the window's data section: added bytes and runs' bytes
    std::uint64_t target_ = 0;                         // the window's length so far
    std::uint64_t source_begin_ = 0, source_end_ = 0;  // its source segment, when it copies
};

}  // namespace rebuild
