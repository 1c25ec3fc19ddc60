// Reading a whole file.
#include "whole_file.hpp"

#include <memory>

namespace dumpers {

frame::Result<std::string> read_whole(const std::string& path, frame::FileIdentity& identity) {
    const frame::Result<std::unique_ptr<frame::Input>> file = frame::open_input(path);
    if (!file) return frame::failure(file.error());
    identity = (*file)->identity();
    std::string text(static_cast<std::size_t>((*file)->size()), '\0');
    if (const int error = text.empty() ? 0 : (*file)->read_at(0, text.data(), text.size())) {
        return frame::failure(error);
    }
    return text;
}

}  // namespace dumpers
