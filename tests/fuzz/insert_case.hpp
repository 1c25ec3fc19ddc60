// What one input of the inserters' fuzzer stands for, and how a seed is written as one.
//
//   byte 0  choices: 1 .ctd (else .bin), 2 blocks laid out in order, 4 strings shuffled,
//           8 dump saved with CRLF, 16 dump saved with a byte-order mark, 32 one string edited
//   byte 1  which string is edited, counted over the whole script (modulo its strings)
//   then    the script's blocks, split at \x01, each one's strings split at \0 (an empty
//           block has none); with an edit, \x02 and the edited string's new text follow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fixtures.hpp"

namespace fuzz_insert {

enum Choice : std::uint8_t { ctd = 1, in_order = 2, shuffled = 4, crlf = 8, bom = 16, edit = 32 };

struct InsertCase {
    std::uint8_t choices = 0;
    std::uint8_t target = 0;
    std::vector<fixtures::Block> blocks;
    std::string replacement;
};

inline std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find(at, from);
        parts.push_back(text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        if (end == std::string_view::npos) return parts;
        from = end + 1;
    }
}

inline InsertCase decode(std::string_view bytes) {
    InsertCase c;
    if (bytes.size() < 2) return c;
    c.choices = static_cast<std::uint8_t>(bytes[0]);
    c.target = static_cast<std::uint8_t>(bytes[1]);
    std::string_view script = bytes.substr(2);
    if (c.choices & edit) {
        const std::size_t mark = script.find('\x02');
        if (mark != std::string_view::npos) c.replacement = script.substr(mark + 1);
        script = script.substr(0, mark);
    }
    for (const std::string_view block : split(script, '\x01')) {
        c.blocks.emplace_back();
        if (block.empty()) continue;
        for (const std::string_view string : split(block, '\0')) c.blocks.back().emplace_back(string);
    }
    return c;
}

inline std::string encode(const InsertCase& c) {
    std::string bytes = {static_cast<char>(c.choices), static_cast<char>(c.target)};
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        if (i > 0) bytes += '\x01';
        for (std::size_t j = 0; j < c.blocks[i].size(); ++j) {
            if (j > 0) bytes += '\0';
            bytes += c.blocks[i][j];
        }
    }
    if (c.choices & edit) bytes += '\x02' + c.replacement;
    return bytes;
}

}  // namespace fuzz_insert
