// A whole file read into memory, for the texts a run reads at once (a dump, a table).
#pragma once

#include <string>

#include "input.hpp"
#include "result.hpp"

namespace dumpers {

struct WholeFile {
    std::string text;
    frame::FileIdentity identity;  // which file it is
};

// The whole file at `path`; a failure names the path.
frame::Result<WholeFile> read_whole(const std::string& path);

}  // namespace dumpers
