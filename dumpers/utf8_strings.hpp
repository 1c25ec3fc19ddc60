// Strings that are not UTF-8, counted as a dump writes them: an editor that reads the dump
// in another encoding and saves it as UTF-8 changes every one of them.
#pragma once

#include <cstddef>
#include <string_view>

namespace dumpers {

class Utf8Strings {
public:
    // The next bytes of the string in hand, as read: a character may be split between two
    // pieces.
    void piece(std::string_view bytes);
    // The string in hand ends; a character it left unfinished makes it one that is not UTF-8.
    void end_string();
    // A whole string.
    void string(std::string_view bytes) {
        piece(bytes);
        end_string();
    }

    // How many strings ended that are not UTF-8.
    std::size_t not_utf8() const { return not_utf8_; }

private:
    // The start of a character that the last piece cut off, while the string is UTF-8 so far.
    char unfinished_[4] = {};
    std::size_t unfinished_size_ = 0;
    bool not_utf8_so_far_ = false;
    std::size_t not_utf8_ = 0;
};

}  // namespace dumpers
