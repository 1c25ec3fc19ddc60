// Opening a run's input, and its base name, with their failures reported.
#include "run_input.hpp"

#include <cerrno>

#include "base_name.hpp"
#include "file_name.hpp"

namespace frame {

// Turns a failed open or an unusable name into one reported failure and an empty return, so that a
// caller only has to stop. Opening words its failure through input_refusal, which looks for a file
// beside the path when that is a folder. The top folder's name is the base name with one more
// check.
std::string input_refusal(const std::string& path, int error, const InputKind& kind) {
    if (error != EISDIR) return error_text(error);
    // With extension ".x", "game//" gives "game.x", beside the folder and not inside it.
    std::string folder = path;
    while (folder.size() > 1 && is_path_separator(folder.back())) folder.pop_back();
    const std::string beside = folder + kind.extension;
    // Opened only to learn whether it can be suggested; with an empty extension it would be the
    // folder again.
    if (*kind.extension && open_input(beside))
        return "is a folder; give " + std::string(kind.noun) + " " + quoted(beside);
    return "is a folder; give " + std::string(kind.noun) + " itself" +
           (*kind.extension ? std::string(" (a ") + kind.extension + " file)" : "");
}

std::unique_ptr<Input> open_run_input(const std::string& path, const InputKind& kind, Diagnostics& diagnostics) {
    Result<std::unique_ptr<Input>> input = open_input(path);
    if (!input) {
        diagnostics.fail(quoted(path), input_refusal(path, input.error(), kind));
        return nullptr;
    }
    return input.take();
}

std::optional<std::string> run_base_name(const std::string& path, Diagnostics& diagnostics) {
    std::optional<std::string> base = base_name(path);
    if (!base) diagnostics.fail(quoted(path), no_base_name);
    return base;
}

std::optional<std::string> run_top_folder(const std::string& path, Diagnostics& diagnostics) {
    std::optional<std::string> base = run_base_name(path, diagnostics);
    // Already reported by run_base_name.
    if (!base) return base;
    if (const char* why = unsafe_top_folder(*base)) {
        diagnostics.fail(quoted(*base), std::string("cannot name the folder of the files: ") + why);
        return std::nullopt;
    }
    return base;
}

}  // namespace frame
