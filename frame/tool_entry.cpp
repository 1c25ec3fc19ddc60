// The tool entry.
#include "tool_entry.hpp"

#include <cstring>

#include "console.hpp"
#include "process_setup.hpp"

namespace frame {
namespace {

int run(Tool tool, int argc, char** argv, ToolWork work, Diagnostics& diagnostics) {
    if (argc < 2) {
        print_banner(tool);
        return exit_ok;
    }
    const char* path = argv[1];
    if (std::strcmp(path, "--help") == 0) {
        print_help(tool);
        return exit_ok;
    }
    if (std::strcmp(path, "--version") == 0) {
        print_version(tool);
        return exit_ok;
    }
    if (std::strcmp(path, "--") == 0) {
        if (argc < 3) {
            print_banner(tool);
            return exit_ok;
        }
        path = argv[2];
    }
    return work(path, diagnostics);
}

}  // namespace

int run_tool(Tool tool, int argc, char** argv, ToolWork work) {
    set_up_process();
    Diagnostics diagnostics(tool_name(tool));
    const int status = run(tool, argc, argv, work, diagnostics);
    if (const int error = flush_standard_output()) {
        diagnostics.warn("standard output", "cannot write: " + error_text(error));
    }
    return status > diagnostics.status() ? status : diagnostics.status();
}

}  // namespace frame
