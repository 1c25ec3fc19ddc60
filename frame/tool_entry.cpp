// The tool entry.
#include "tool_entry.hpp"

#include <cerrno>
#include <cstdio>

namespace frame {

int run_tool(Tool tool, int argc, char** argv, ToolWork work) {
    if (argc < 2) {
        print_banner(tool);
        return exit_ok;
    }
    Diagnostics diagnostics(tool_name(tool));
    const int status = work(argv[1], diagnostics);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        diagnostics.warn("standard output", error_text(error));
    }
    return status > diagnostics.status() ? status : diagnostics.status();
}

}  // namespace frame
