// What a tool says of itself: the banner it prints when started without an argument, its
// --help and --version. Each tool gives its own facts beside its main.
#pragma once

#include <cstdio>
#include <vector>

#include "request.hpp"

namespace frame {

// The paths a tool takes: its input, and for a tool that writes one file, an output path
// after it.
enum class Paths { input, input_and_output };

struct Tool {
    const char* name;     // the command name, as used in diagnostics ("korbex: ...")
    const char* title;    // the banner's first words, before the maker's web address
    const char* usage;    // the usage line
    const char* summary;  // what the tool does, for --help
    Paths paths;
    std::vector<Option> options;  // the options it takes, in the order --help lists them
};

// Title, the maker's web address, a hyphen, two newlines, the usage line, two newlines.
void print_banner(const Tool& tool, std::FILE* out);
// The banner, then what the tool does, its options and its exit statuses.
void print_help(const Tool& tool, std::FILE* out);
// "<name> <version>" and a newline.
void print_version(const Tool& tool, std::FILE* out);

}  // namespace frame
