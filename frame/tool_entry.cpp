// The tool entry.
#include "tool_entry.hpp"

#include "console.hpp"
#include "process_setup.hpp"

namespace frame {
namespace {

int run(Tool tool, const std::vector<std::string>& arguments, ToolWork work, Diagnostics& diagnostics) {
    const std::size_t argc = arguments.size();
    if (argc < 2) {
        print_banner(tool);
        return exit_ok;
    }
    const std::string* path = &arguments[1];
    if (*path == "--help") {
        print_help(tool);
        return exit_ok;
    }
    if (*path == "--version") {
        print_version(tool);
        return exit_ok;
    }
    if (*path == "--") {
        if (argc < 3) {
            print_banner(tool);
            return exit_ok;
        }
        path = &arguments[2];
    }
    return work(*path, diagnostics);
}

}  // namespace

int run_tool(Tool tool, int argc, char** argv, ToolWork work) {
    set_up_process();
    Diagnostics diagnostics(tool_name(tool));
    const int status = run(tool, program_arguments(argc, argv), work, diagnostics);
    if (const int error = flush_standard_output()) {
        diagnostics.warn("standard output", "cannot write: " + error_text(error));
    }
    return status > diagnostics.status() ? status : diagnostics.status();
}

}  // namespace frame
