// How every run opens its input and names its outputs, reporting what keeps it from doing
// so (status 2), so that each tool says it the same way.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "diagnostics.hpp"
#include "input.hpp"

namespace frame {

// Why the input at `path` cannot be opened (`error`), as a run says it: for a folder, what
// to give instead (the file of the folder's name and `kind`'s extension when there is one).
std::string input_refusal(const std::string& path, int error, const InputKind& kind);

// The input at `path`; null once the failure is reported.
[[nodiscard]] std::unique_ptr<Input> open_run_input(const std::string& path, const InputKind& kind,
                                                    Diagnostics& diagnostics);

// The base name of `path`; none once its absence is reported.
[[nodiscard]] std::optional<std::string> run_base_name(const std::string& path, Diagnostics& diagnostics);

// The base name of `path` as the folder a run writes or reads its files in; none once it is
// reported, when there is none or the system would take it for another folder's name.
[[nodiscard]] std::optional<std::string> run_top_folder(const std::string& path, Diagnostics& diagnostics);

}  // namespace frame
