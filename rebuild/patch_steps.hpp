// What a patch says: the output as steps over the input, copies of its bytes and new bytes,
// made from what a packer run changed and never from a comparison of two whole files. A
// patch format writes the steps (vcdiff_patch, bps_patch).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input.hpp"
#include "rebuilt_output.hpp"

namespace rebuild {

// One range of the output, in order from its first byte.
struct OutputSpan {
    enum class Kind {
        input,  // `length` bytes of the input from `input_at`
        data,   // new bytes: of `source` from `source_at` when set, otherwise `bytes`
        zeros,
    };
    static constexpr std::uint64_t no_likeness = ~std::uint64_t{0};

    Kind kind = Kind::zeros;
    std::uint64_t length = 0;
    std::uint64_t input_at = no_likeness;
    // For data: where in the input lie the bytes it most likely repeats (a moved file's old
    // data, a file changed in place: its own), compared sector by sector so that what is
    // the same is copied; no_likeness when there are none.
    std::uint64_t like_at = no_likeness;
    const frame::InputSource* source = nullptr;
    std::uint64_t source_at = 0;
    std::string bytes;
};

// The output that a patch turns the input into, its spans covering it exactly.
struct PatchedOutput {
    std::vector<OutputSpan> spans;
    std::uint64_t input_size = 0;
    std::uint64_t output_size = 0;
};

// `output` of an input of `input_size` bytes as spans: the input's own bytes wherever no
// piece lies, zeros past its end; each piece read from a file is like the input's bytes at
// `like_at` of its source (OutputSpan::no_likeness for none).
PatchedOutput patched_output(const RebuiltOutput& output, std::uint64_t input_size,
                             const std::function<std::uint64_t(const frame::InputSource&)>& like_at);

// What the steps are written to. Each returns how its writing went (a read of the input
// too, for a format that checks it).
class PatchSteps {
public:
    virtual ~PatchSteps() = default;
    // `length` bytes of the input from `input_at`; `bytes` holds them when the walk has read
    // them, otherwise it is null.
    virtual RebuildResult copy(std::uint64_t input_at, std::uint64_t length, const char* bytes) = 0;
    virtual RebuildResult add(const char* bytes, std::size_t length) = 0;
    virtual RebuildResult zeros(std::uint64_t length) = 0;
};

// The steps of `output`, in order: a span of new bytes that has a likeness is read beside
// it, and its sectors that hold the same bytes become copies. Stops at the first failure:
// a read of the input or of a span's source (named in the result), or a step's own.
RebuildResult walk_patch(const frame::Input& input, const PatchedOutput& output, PatchSteps& steps);

}  // namespace rebuild
