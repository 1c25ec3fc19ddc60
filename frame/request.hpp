// What the command line asks of one run of a tool.
#pragma once

#include <optional>
#include <string>

namespace frame {

// What the command line asks of one run.
struct Request {
    std::string input_path;
    std::optional<std::string> output_path;     // tools that write one file: the path after the input's
    bool list = false;                          // --list: read the input, write nothing but standard output
    bool check = false;                         // --check: report what a run would do, write nothing
    std::optional<std::string> table_path;      // --table FILE: the character table of a dump
    std::optional<std::string> table_encoding;  // --table-encoding NAME: the table file's code page
    bool foreign_folder = false;                // --foreign-folder: pack a folder none of whose files matches
    std::optional<std::string> encoding;        // --encoding NAME: the code page a script's strings are in
    std::optional<std::string> widths_path;     // --widths FILE: the font's width of each character
    std::optional<std::string> line_width;      // --line-width N: the widest a line of text may be
    std::optional<std::string> lines;           // --lines N: the most lines a text box holds
    bool wrap = false;                          // --wrap: changed strings broken again to fit --line-width
    bool with_original = false;                 // --with-original: each string's original beside it in the dump
};

}  // namespace frame
