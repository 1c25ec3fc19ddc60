// The banner table. The usage lines of the two dumpers name korbex: that is how the
// banners have always read, and scripts that compare them rely on it.
#include "banner.hpp"

#include <cstdio>

#ifndef TOOLS_MAKER_URL
#error "TOOLS_MAKER_URL must be defined by the build"
#endif

namespace frame {
namespace {

struct Banner {
    const char* name;
    const char* title;
    const char* usage;
};

constexpr Banner banners[] = {
    {"korbex", "Quorvane Dat Extractor by Ketterl v0.9 -", "korbex file.dat"},
    {"bindump", "Quorvane Bin Dumper by Ketterl v0.9 -", "korbex file.bin"},
    {"ctddump", "Quorvane Ctd Dumper by Ketterl v0.9 -", "korbex file.ctd"},
    {"vimlorn", "Quorvane Hidden Files Extractor by Ketterl v0.9 -", "vimlorn file.iso"},
};

const Banner& banner(Tool tool) { return banners[static_cast<int>(tool)]; }

}  // namespace

const char* tool_name(Tool tool) { return banner(tool).name; }

void print_banner(Tool tool) {
    std::printf("%s%s-\n\n%s\n\n", banner(tool).title, TOOLS_MAKER_URL, banner(tool).usage);
}

}  // namespace frame
