// The tool entry.
#include "tool_entry.hpp"

#include <new>
#include <vector>

#include "console.hpp"
#include "process_setup.hpp"

namespace frame {
namespace {

using Arguments = std::vector<std::string>;

enum class Action { banner, help, version, run, refuse };

struct CommandLine {
    Action action = Action::run;
    Request request;
    Arguments ignored;
    std::string refusal;  // why the command line cannot be run, for Action::refuse
};

bool is_help(const std::string& argument) {
    return argument == "--help" || argument == "-h" || is_system_help_option(argument);
}

// Options are looked for up to a "--"; the value of --table is the argument after it, or
// what follows "--table=".
CommandLine parse(Tool tool, const Arguments& arguments) {
    const unsigned options = tool_options(tool);
    CommandLine line;
    Arguments paths;
    bool options_end = false;
    for (std::size_t at = 1; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (options_end) {
            paths.push_back(argument);
        } else if (argument == "--") {
            options_end = true;
        } else if (is_help(argument)) {
            if (line.action == Action::run) line.action = Action::help;
        } else if (argument == "--version") {
            if (line.action == Action::run) line.action = Action::version;
        } else if ((options & option_list) && argument == "--list") {
            line.request.list = true;
        } else if ((options & option_check) && argument == "--check") {
            line.request.check = true;
        } else if ((options & option_foreign_folder) && argument == "--foreign-folder") {
            line.request.foreign_folder = true;
        } else if ((options & option_table) && argument.rfind("--table=", 0) == 0) {
            line.request.table_path = argument.substr(8);
        } else if ((options & option_table) && argument == "--table") {
            if (at + 1 == arguments.size()) {
                line.action = Action::refuse;
                line.refusal = "--table needs the path of a table file after it";
                return line;
            }
            line.request.table_path = arguments[++at];
        } else {
            paths.push_back(argument);
        }
    }
    if (line.action != Action::run) return line;
    if (paths.empty()) {
        line.action = Action::banner;
        return line;
    }
    std::size_t used = 1;
    line.request.input_path = paths[0];
    if ((options & option_output) && paths.size() > 1) {
        line.request.output_path = paths[1];
        used = 2;
    }
    line.ignored.assign(paths.begin() + static_cast<std::ptrdiff_t>(used), paths.end());
    return line;
}

// Further paths are not run, as they never were; but a user who dropped several files on
// the program learns why only the first was done.
void report_ignored(Tool tool, const Arguments& ignored, Diagnostics& diagnostics) {
    if (ignored.empty()) return;
    std::string names;
    for (const std::string& path : ignored) names += (names.empty() ? "" : ", ") + quoted(path);
    const std::string one_input = (tool_options(tool) & option_output) ? "one input (and an output path)" : "one input";
    diagnostics.note(names, std::string("ignored, ") + tool_name(tool) + " takes " + one_input + " at a time");
}

}  // namespace

int run_tool(Tool tool, int argc, char** argv, ToolWork work) {
    set_up_process();
    Diagnostics diagnostics(tool_name(tool));
    const CommandLine line = parse(tool, program_arguments(argc, argv));
    int status = exit_ok;
    switch (line.action) {
        case Action::banner:
            print_banner(tool);
            break;
        case Action::help:
            print_help(tool);
            break;
        case Action::version:
            print_version(tool);
            break;
        case Action::refuse:
            status = diagnostics.fail("command line", line.refusal);
            break;
        case Action::run:
            report_ignored(tool, line.ignored, diagnostics);
            try {
                status = work(line.request, diagnostics);
            } catch (const std::bad_alloc&) {
                // Left to run out, the program would end with no word; unwound, a staged output is
                // removed on the way.
                status = diagnostics.fail(quoted(line.request.input_path), "out of memory; the run stopped there");
            }
            // However far it got, a check says so last: its report is the run's, without the run.
            if (line.request.check) print(stdout, "nothing written (--check)\n");
            break;
    }
    if (const int error = flush_standard_output()) {
        diagnostics.warn("standard output", "cannot write: " + error_text(error));
    }
    if (diagnostics.status() > status) status = diagnostics.status();
    RunEnd end;
    end.status = status;
    end.wrote_to_error = diagnostics.reported() > 0;
    end.without_input = line.action == Action::banner;
    end.turned_away = !diagnostics.summary().turned_away.empty();
    hold_window_at_end(end, waiting_summary(diagnostics.tool(), diagnostics.summary()));
    return status;
}

}  // namespace frame
