// The tool entry.
#include "tool_entry.hpp"

#include <cstring>

#include "console.hpp"
#include "process_setup.hpp"

namespace frame {
namespace {

// The index of the input path in argv, or 0 when the banner, help or version was printed
// instead.
int input_argument(Tool tool, int argc, char** argv) {
    if (argc < 2) {
        print_banner(tool);
        return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        print_help(tool);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        print_version(tool);
        return 0;
    }
    if (std::strcmp(argv[1], "--") == 0) {
        if (argc < 3) {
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
    const int path = input_argument(tool, argc, argv);
    const int status = path == 0 ? exit_ok : work(argc, argv, path, diagnostics);
    if (const int error = flush_standard_output()) {
        diagnostics.warn("standard output", "cannot write: " + error_text(error));
    }
    return status > diagnostics.status() ? status : diagnostics.status();
}

}  // namespace

int run_tool(Tool tool, int argc, char** argv, ToolWork work) {
    return run(tool, argc, argv, [work](int, char** args, int path, Diagnostics& diagnostics) {
        return work(args[path], diagnostics);
    });
}

int run_tool(Tool tool, int argc, char** argv, OutputToolWork work) {
    return run(tool, argc, argv, [work](int count, char** args, int path, Diagnostics& diagnostics) {
        const std::optional<std::string> output =
            path + 1 < count ? std::optional<std::string>(args[path + 1]) : std::nullopt;
        return work(args[path], output, diagnostics);
    });
}

}  // namespace frame
