// Counting the strings that are not UTF-8.
#include "utf8_strings.hpp"

#include <cstdint>
#include <cstring>
#include <string>

#include "file_name.hpp"

namespace dumpers {
namespace {

constexpr std::size_t longest_character = 4;

// Whether `text`, shorter than a character, is how one of UTF-8 can begin: its lead byte is
// one, and what follows it keeps it so (the second byte rules out overlong forms,
// surrogates and what lies past U+10FFFF; any continuation byte may come after).
bool begins_character(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (text.size() == 1) return lead >= 0xC2 && lead <= 0xF4;
    std::string completed(text);
    completed.resize(longest_character, '\x80');
    return frame::utf8_character(completed).length > text.size();
}

// Where the first byte above 7F at or after `at` is, or the end: eight bytes at a time,
// since most strings of most scripts are ASCII.
std::size_t past_ascii(std::string_view bytes, std::size_t at) {
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    std::uint64_t word;
    for (; at + sizeof word <= bytes.size(); at += sizeof word) {
        std::memcpy(&word, bytes.data() + at, sizeof word);
        if (word & high_bits) break;
    }
    while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80) ++at;
    return at;
}

}  // namespace

void Utf8Strings::piece(std::string_view bytes) {
    std::size_t at = 0;
    while (unfinished_size_ > 0 && at < bytes.size() && !not_utf8_so_far_) {
        unfinished_[unfinished_size_++] = bytes[at++];
        const std::string_view character(unfinished_, unfinished_size_);
        if (frame::utf8_character(character).length == unfinished_size_) {
            unfinished_size_ = 0;
        } else if (!begins_character(character)) {
            not_utf8_so_far_ = true;
        }
    }
    while (at < bytes.size() && !not_utf8_so_far_) {
        at = past_ascii(bytes, at);
        if (at == bytes.size()) break;
        const std::string_view rest = bytes.substr(at);
        if (const std::size_t length = frame::utf8_character(rest).length) {
            at += length;
        } else if (rest.size() < longest_character && begins_character(rest)) {
            rest.copy(unfinished_, rest.size());
            unfinished_size_ = rest.size();
            return;
        } else {
            not_utf8_so_far_ = true;
        }
    }
}

void Utf8Strings::end_string() {
    if (not_utf8_so_far_ || unfinished_size_ > 0) ++not_utf8_;
    not_utf8_so_far_ = false;
    unfinished_size_ = 0;
}

}  // namespace dumpers
