// The tools, and the banner each prints when started without an argument.
#pragma once

namespace frame {

enum class Tool { korbex, bindump, ctddump, vimlorn, korpack, bininsert, ctdinsert, vimpack };

// The command name, as used in diagnostics ("korbex: ...").
const char* tool_name(Tool tool);

// What a tool takes on its command line besides the input path.
enum Option : unsigned {
    option_output = 1,           // an output path after the input
    option_list = 2,             // --list
    option_check = 4,            // --check
    option_table = 8,            // --table FILE
    option_foreign_folder = 16,  // --foreign-folder
    option_encoding = 32,        // --encoding NAME
    option_widths = 64,          // --widths FILE, --line-width N, --lines N, --wrap
    option_with_original = 128,  // --with-original
};
unsigned tool_options(Tool tool);

// Title, the maker's web address, a hyphen, two newlines, the usage line, two newlines.
void print_banner(Tool tool);
// The banner, then what the tool does, its options and its exit statuses.
void print_help(Tool tool);
// "<name> <version>" and a newline.
void print_version(Tool tool);

}  // namespace frame
