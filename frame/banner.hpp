// The tools, and the banner each prints when started without an argument.
#pragma once

namespace frame {

enum class Tool { korbex, bindump, ctddump, vimlorn, korpack, bininsert, ctdinsert, vimpack };

// The command name, as used in diagnostics ("korbex: ...").
const char* tool_name(Tool tool);

// Title, the maker's web address, a hyphen, two newlines, the usage line, two newlines.
void print_banner(Tool tool);
// The banner, then what the tool does, its options and its exit statuses.
void print_help(Tool tool);
// "<name> <version>" and a newline.
void print_version(Tool tool);

}  // namespace frame
