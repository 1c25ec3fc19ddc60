// A whole file read into memory, for the texts a run reads at once (a dump, a table).
#pragma once

#include <string>

#include "input.hpp"
#include "result.hpp"

namespace dumpers {

// The whole file at `path`, and which file it is.
frame::Result<std::string> read_whole(const std::string& path, frame::FileIdentity& identity);

}  // namespace dumpers
