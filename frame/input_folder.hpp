// Folders a tool reads files from (the folder korbex made, read back by korpack). Each is
// held open, and what is in it is opened from it without following a link, so that a link
// in the folder can never make a tool read a file outside it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "input.hpp"

namespace frame {

struct FolderEntry {
    enum Kind { file, folder, link, other };  // "other": a FIFO, a device, a socket
    std::string name;
    Kind kind;
    FileIdentity identity;  // of the entry itself, never of what a link leads to
};

class InputFolder {
public:
    virtual ~InputFolder() = default;

    // What the folder holds, "." and ".." left out, sorted by name.
    virtual Result<std::vector<FolderEntry>> list() const = 0;
    // The folder `name` in this one; a link there is refused (error_folder_is_link).
    virtual Result<std::unique_ptr<InputFolder>> folder(const std::string& name) const = 0;
    // The regular file `name` in this one, opened for reading; a link there is refused
    // (error_file_is_link), and so is anything else that is not a regular file
    // (error_not_regular_file), before it is opened.
    virtual Result<std::unique_ptr<Input>> file(const std::string& name) const = 0;
};

// The folder at `path`, which the user named: a link there is the user's own, and followed.
Result<std::unique_ptr<InputFolder>> open_input_folder(const std::string& path);

}  // namespace frame
