// The patch a packer run writes beside its output (--patch FILE) or instead of it
// (--patch-only FILE): its format chosen by the name's ending, staged and put in place as
// every output is, and never over the input or a file the run reads.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.hpp"
#include "input.hpp"
#include "patch_steps.hpp"
#include "placement.hpp"
#include "rebuilt_output.hpp"
#include "request.hpp"

namespace rebuild {

// --patch FILE: a patch from the input to the output, beside it; --patch-only FILE: that
// patch, and no output (told in --patch's text).
inline constexpr frame::Option patch_option =
    frame::value_option("--patch", "FILE", "the path of the patch to write",
                        "also write FILE, a patch from the input to the output: VCDIFF for\n"
                        "                FILE.xdelta or .vcdiff (xdelta3 -d), BPS for FILE.bps;\n"
                        "                --patch-only FILE writes the patch and no output");
inline constexpr frame::Option patch_only_option =
    frame::value_option("--patch-only", "FILE", "the path of the patch to write", nullptr);

enum class PatchFormat { vcdiff, bps };

// By the name's ending, in any case: ".xdelta" or ".vcdiff", ".bps"; none for another.
std::optional<PatchFormat> patch_format(std::string_view path);

// What the command line asks: a patch or none, and whether the run writes nothing else.
struct PatchRequest {
    std::optional<std::string> path;
    PatchFormat format = PatchFormat::vcdiff;
    bool only = false;  // --patch-only: no output of the run's own
    bool refused = false;
};

// The request's patch, refused (reported, status 2) when both options are given, when
// --patch-only comes with an output path, when the output path names the patch's place
// (however spelled: frame::same_place), and when the name ends in no patch format.
PatchRequest patch_request(const frame::Request& request, frame::Diagnostics& diagnostics);

class PatchFile {
public:
    // The patch's file (under `check`, only what making it would meet), refused when its
    // path is `input` or one of `kept`, the files the run reads. Null once reported.
    static std::unique_ptr<PatchFile> create(const PatchRequest& request, const frame::Input& input,
                                             std::vector<frame::FileIdentity> kept, bool check,
                                             frame::Diagnostics& diagnostics);

    // Writes the patch from `input` to `output` and puts it in place; a failed read names
    // the file `name_of` gives for a span's source, or `input_path`. Nothing under check
    // but the commit's refusal. Returns 0 or the run's failing status once reported.
    int write(const PatchedOutput& output, const std::string& input_path,
              const std::function<std::string(const frame::InputSource&)>& name_of, frame::Diagnostics& diagnostics);
    // The same for a packer's `output`, made of `changed` files: each is most like its
    // entry's old data, at `old_data_at` of its entry (moved or not), and named by `path_of`.
    int write(const RebuiltOutput& output, const std::vector<ChangedFile>& changed,
              const std::function<std::uint64_t(std::size_t)>& old_data_at, const std::string& input_path,
              const std::function<std::string(std::size_t)>& path_of, frame::Diagnostics& diagnostics);

private:
    PatchFile(PatchFormat format, const frame::Input& input, std::unique_ptr<RebuiltFile> file)
        : format_(format), input_(input), file_(std::move(file)) {}

    PatchFormat format_;
    const frame::Input& input_;
    std::unique_ptr<RebuiltFile> file_;
};

}  // namespace rebuild
