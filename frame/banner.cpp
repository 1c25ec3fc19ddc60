// Banners, help and version, from a tool's own facts.
#include "banner.hpp"

#include <string>

#include "console.hpp"

#if !defined(TOOLS_MAKER_URL) || !defined(TOOLS_VERSION)
#error "TOOLS_MAKER_URL and TOOLS_VERSION must be defined by the build"
#endif

namespace frame {
namespace {

constexpr const char* help_tail =
    "  --help, -h    this text; --version: the version\n"
    "  --            before a file whose name starts with \"-\"\n"
    "Exit status: 0 everything was written; 1 the run finished, but something could not be\n"
    "written or read; 2 nothing could be done.\n";

// The column the options' texts start in, after two spaces and the name.
constexpr std::size_t help_name_width = 14;

}  // namespace

void print_banner(const Tool& tool, std::FILE* out) {
    print(out, std::string(tool.title) + TOOLS_MAKER_URL + "-\n\n" + tool.usage + "\n\n");
}

void print_help(const Tool& tool, std::FILE* out) {
    print_banner(tool, out);
    std::string text = std::string(tool.summary) + "\nOptions:\n";
    for (const Option& option : tool.options) {
        if (!option.help) continue;
        std::string name = option.name;
        if (option.placeholder) name += std::string(" ") + option.placeholder;
        const std::size_t gap = name.size() < help_name_width ? help_name_width - name.size() : 1;
        text += "  " + name + std::string(gap, ' ') + option.help + "\n";
    }
    print(out, text + help_tail);
}

void print_version(const Tool& tool, std::FILE* out) {
    print(out, std::string(tool.name) + " " + TOOLS_VERSION + "\n");
}

}  // namespace frame
