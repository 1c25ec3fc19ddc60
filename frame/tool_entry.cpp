// The tool entry.
#include "tool_entry.hpp"

#include <new>
#include <optional>
#include <string>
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
    // For Action::refuse: the argument that cannot be run, and why.
    std::string refused, refusal;
};

bool is_help(const std::string& argument) {
    return argument == "--help" || argument == "-h" || is_system_help_option(argument);
}

// The option of `tool` that `argument` names ("--table=x" names --table), or null.
const Option* option_named(const Tool& tool, const std::string& argument) {
    for (const Option& option : tool.options) {
        const std::size_t length = std::char_traits<char>::length(option.name);
        if (argument.compare(0, length, option.name) != 0) continue;
        if (argument.size() == length || (option.value_is && argument[length] == '=')) return &option;
    }
    return nullptr;
}

// Why `argument`, which starts with "-", is none of `tool`'s options.
std::string unknown_option(const Tool& tool, const std::string& argument) {
    const std::string after = " goes after \"--\"";
    if (argument == "-") return std::string(tool.name) + " reads no standard input; a file named \"-\"" + after;
    return std::string("not an option of ") + tool.name +
           "; --help lists them, and a file whose name starts with \"-\"" + after;
}

// Options are looked for up to a "--"; any other argument that starts with "-" before it
// is refused, so that a mistyped option never becomes a path to read or to write over. A
// lone "-" is one too: no tool reads standard input. Help and version are answered even
// beside an argument refused.
CommandLine parse(const Tool& tool, const Arguments& arguments) {
    CommandLine line;
    Arguments paths;
    bool options_end = false;
    const auto refuse = [&line](const std::string& argument, std::string why) {
        if (!line.refusal.empty()) return;
        line.refused = argument;
        line.refusal = std::move(why);
    };
    for (std::size_t at = 1; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        const Option* option = nullptr;
        if (options_end) {
            paths.push_back(argument);
        } else if (argument == "--") {
            options_end = true;
        } else if (is_help(argument)) {
            if (line.action == Action::run) line.action = Action::help;
        } else if (argument == "--version") {
            if (line.action == Action::run) line.action = Action::version;
        } else if (argument.empty() || argument[0] != '-') {
            paths.push_back(argument);
        } else if ((option = option_named(tool, argument)) == nullptr) {
            refuse(argument, unknown_option(tool, argument));
        } else if (!option->value_is) {
            line.request.take(*option, "");
        } else {
            const std::size_t length = std::char_traits<char>::length(option->name);
            const bool joined = argument.size() > length;
            std::string value = joined ? argument.substr(length + 1) : at + 1 < arguments.size() ? arguments[++at] : "";
            if (value.empty()) {
                refuse(option->name, std::string("needs ") + option->value_is + " after it");
            } else {
                line.request.take(*option, std::move(value));
            }
        }
    }
    if (line.action != Action::run) return line;
    if (!line.refusal.empty()) {
        line.action = Action::refuse;
        return line;
    }
    if (paths.empty()) {
        line.action = Action::banner;
        return line;
    }
    std::size_t used = 1;
    line.request.input_path = paths[0];
    if (tool.paths == Paths::input_and_output && paths.size() > 1) {
        line.request.output_path = paths[1];
        used = 2;
    }
    line.ignored.assign(paths.begin() + static_cast<std::ptrdiff_t>(used), paths.end());
    return line;
}

// Further paths are not run, as they never were; but a user who dropped several files on
// the program learns why only the first was done.
void report_ignored(const Tool& tool, const Arguments& ignored, Diagnostics& diagnostics) {
    if (ignored.empty()) return;
    std::string names;
    for (const std::string& path : ignored) names += (names.empty() ? "" : ", ") + quoted(path);
    const std::string one_input =
        tool.paths == Paths::input_and_output ? "one input (and an output path)" : "one input";
    diagnostics.note(names, std::string("ignored, ") + tool.name + " takes " + one_input + " at a time");
}

}  // namespace

int run_tool(const Tool& tool, int argc, char** argv, ToolWork work) {
    // The one place the standard streams are named: everything below prints to what it is
    // handed.
    Diagnostics diagnostics(tool.name, stderr);
    return run_tool(tool, argc, argv, work, stdout, diagnostics);
}

int run_tool(const Tool& tool, int argc, char** argv, ToolWork work, std::FILE* out, Diagnostics& diagnostics) {
    set_up_process();
    std::FILE* const output_before = set_run_output(out);
    const CommandLine line = parse(tool, program_arguments(argc, argv));
    int status = exit_ok;
    switch (line.action) {
        case Action::banner:
            print_banner(tool, out);
            break;
        case Action::help:
            print_help(tool, out);
            break;
        case Action::version:
            print_version(tool, out);
            break;
        case Action::refuse:
            status = diagnostics.fail(quoted(line.refused), line.refusal);
            break;
        case Action::run:
            report_ignored(tool, line.ignored, diagnostics);
            try {
                status = work(line.request, out, diagnostics);
            } catch (const std::bad_alloc&) {
                // Left to run out, the program would end with no word; unwound, a staged output is
                // removed on the way.
                status = diagnostics.fail(quoted(line.request.input_path), "out of memory; the run stopped there");
            }
            // However far it got, a check says so last: its report is the run's, without the run.
            for (const Option& option : tool.options) {
                if (option.last_line && line.request.has(option)) print(out, option.last_line);
            }
            break;
    }
    if (const Status flushed = flush_run_output(); !flushed) diagnostics.warn(flushed.failure());
    set_run_output(output_before);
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
