// A table file's bytes as the UTF-8 text its lines are read from: UTF-8 (a byte-order mark
// allowed in front), UTF-16 of either byte order with its byte-order mark, or, when the
// user names one, a code page read through the system's own conversion.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "code_page.hpp"

namespace dumpers {

struct TableText {
    // The text, UTF-8 with no byte-order mark: `converted`, where it is not the file's own
    // bytes; else the file after its first `mark` bytes.
    std::optional<std::string> converted;
    std::size_t mark = 0;
    std::optional<std::uint64_t> line;  // with `why`: the line, from 1, that cannot be read
    std::string why;                    // empty when the text is the whole file
};

// The text of `file`, in `encoding` when given; a file that is not UTF-8 without one is
// refused at its first line that is not, naming the option that reads it.
TableText table_text(std::string_view file, const std::optional<frame::CodePage>& encoding);

}  // namespace dumpers
