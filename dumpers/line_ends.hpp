// Line ends taken as one kind: CR LF and LF are the same line end to an editor, so a dump
// saved by one may hold either where the dumper wrote the other.
#pragma once

#include <string>
#include <string_view>

namespace dumpers {

// Every CR LF becomes LF, in one pass from the front (so CR CR LF becomes CR LF).
void fold_line_ends(std::string& text);

// Whether `a` and `b` are the same once both are folded, compared without copying them.
bool same_but_line_ends(std::string_view a, std::string_view b);

}  // namespace dumpers
