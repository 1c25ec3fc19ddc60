// Line ends taken as one kind: CR LF and LF are the same line end to an editor, so a dump
// saved by one may hold either where the dumper wrote the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dumpers {

// Whether a CR LF starts at byte `at` of `text`: the line end an editor may write for LF.
inline bool crlf_at(std::string_view text, std::size_t at) {
    return at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n';
}

// Every CR LF becomes LF, in one pass from the front (so CR CR LF becomes CR LF).
void fold_line_ends(std::string& text);

// Whether the script's string `script` and a dump's `dumped` are the same once line ends
// are one kind, compared without copying them. When the dump was `folded` already (every
// CR LF in it read as LF), a CR left in `dumped` is a byte of its own: `script` must fold
// to exactly `dumped`. Otherwise both are folded.
bool same_but_line_ends(std::string_view script, std::string_view dumped, bool folded);

// The line of byte `offset` of `text`, from 1, for a message: LF ends a line (a CR LF too).
std::uint64_t line_at(std::string_view text, std::uint64_t offset);

}  // namespace dumpers
