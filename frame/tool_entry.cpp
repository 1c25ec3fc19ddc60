// The tool entry.
#include "tool_entry.hpp"

#include <new>
#include <vector>

#include "console.hpp"
#include "process_setup.hpp"

namespace frame {
namespace {

using Arguments = std::vector<std::string>;

// The index of the input path in the arguments, or 0 when the banner, help or version was
// printed instead.
std::size_t input_argument(Tool tool, const Arguments& arguments) {
    if (arguments.size() < 2) {
        print_banner(tool);
        return 0;
    }
    if (arguments[1] == "--help") {
        print_help(tool);
        return 0;
    }
    if (arguments[1] == "--version") {
        print_version(tool);
        return 0;
    }
    if (arguments[1] == "--") {
        if (arguments.size() < 3) {
            print_banner(tool);
            return 0;
        }
        return 2;
    }
    return 1;
}

template <typename Work>
int run(Tool tool, int argc, char** argv, Work work) {
    set_up_process();
    Diagnostics diagnostics(tool_name(tool));
    const Arguments arguments = program_arguments(argc, argv);
    const std::size_t path = input_argument(tool, arguments);
    int status = exit_ok;
    try {
        if (path != 0) status = work(arguments, path, diagnostics);
    } catch (const std::bad_alloc&) {
        // Left to run out, the program would end with no word; unwound, a staged output is
        // removed on the way.
        status = diagnostics.fail(quoted(arguments[path]), "out of memory; the run stopped there");
    }
    if (const int error = flush_standard_output()) {
        diagnostics.warn("standard output", "cannot write: " + error_text(error));
    }
    return status > diagnostics.status() ? status : diagnostics.status();
}

}  // namespace

int run_tool(Tool tool, int argc, char** argv, ToolWork work) {
    return run(tool, argc, argv, [work](const Arguments& arguments, std::size_t path, Diagnostics& diagnostics) {
        return work(arguments[path], diagnostics);
    });
}

int run_tool(Tool tool, int argc, char** argv, OutputToolWork work) {
    return run(tool, argc, argv, [work](const Arguments& arguments, std::size_t path, Diagnostics& diagnostics) {
        const std::optional<std::string> output =
            path + 1 < arguments.size() ? std::optional<std::string>(arguments[path + 1]) : std::nullopt;
        return work(arguments[path], output, diagnostics);
    });
}

}  // namespace frame
