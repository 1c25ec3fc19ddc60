// Folders a tool reads files from (the folder korbex made, read back by korpack).
#pragma once

#include <string>
#include <vector>

#include "input.hpp"

namespace frame {

struct FolderEntry {
    enum Kind { file, folder, other };  // links are followed; "other" is anything else
    std::string name;
    Kind kind;
    FileIdentity identity;  // of what a link leads to; unknown when that cannot be told
};

// What the folder at `path` holds, "." and ".." left out, sorted by name. Returns nothing
// with `error` set when it cannot be read.
std::vector<FolderEntry> list_folder(const std::string& path, int& error);

}  // namespace frame
