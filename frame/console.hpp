// Standard output: the one way the tools' own lines (banners, progress lines, rejection
// messages) are printed. A failed write never stops the run: the first one is kept, and
// the entry reports it once at the end.
#pragma once

#include <cstdio>
#include <string_view>

namespace frame {

// Writes `text` to `stream` as it is.
void print(std::FILE* stream, std::string_view text);

// Flushes standard output; returns 0, or the error of the first write to it that failed
// so far.
int flush_standard_output();

}  // namespace frame
