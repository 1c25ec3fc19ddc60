// Reading a whole file.
#include "whole_file.hpp"

#include <memory>

#include "diagnostics.hpp"

namespace dumpers {

// Opens the file, sizes a string from the input's own size and fills it with one read from offset
// 0, keeping the file's identity beside the text.
frame::Result<WholeFile> read_whole(const std::string& path) {
    const frame::Result<std::unique_ptr<frame::Input>> file = frame::open_input(path);
    if (!file) return frame::named(file.failure(), frame::quoted(path), "read");
    WholeFile whole{std::string(static_cast<std::size_t>((*file)->size()), '\0'), (*file)->identity()};
    // An empty file skips the read and gives empty text.
    if (!whole.text.empty()) {
        if (const frame::Status read = (*file)->read_at(0, whole.text.data(), whole.text.size()); !read) {
            return frame::named(read.failure(), frame::quoted(path), "read");
        }
    }
    return whole;
}

}  // namespace dumpers
