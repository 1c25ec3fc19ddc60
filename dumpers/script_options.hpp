// The options of the script tools, dumpers and inserters alike: how a script's strings are
// read as text.
#pragma once

#include "request.hpp"

namespace dumpers {

// --table FILE: the character table the strings' bytes are shown and read through.
inline constexpr frame::Option table_option =
    frame::value_option("--table", "FILE", "the path of a table file",
                        "show and read the strings' bytes through the character table FILE;\n"
                        "                --table-encoding NAME reads FILE saved in code page NAME (shift_jis)");
// --table-encoding NAME: the code page the table file is saved in (told in --table's text).
inline constexpr frame::Option table_encoding_option =
    frame::value_option("--table-encoding", "NAME", "the name of the table file's encoding", nullptr);
// --encoding NAME: the code page the strings are text in.
inline constexpr frame::Option encoding_option =
    frame::value_option("--encoding", "NAME", "the name of a code page",
                        "read the strings as text in the code page NAME (shift_jis, latin1, ...)");

// --with-original: each string's original beside its editable copy in the dump.
inline constexpr frame::Option with_original_option =
    frame::switch_option("--with-original", "write each string's original above it, as lines starting \"//\"");

}  // namespace dumpers
