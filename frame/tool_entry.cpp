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

// The options a tool may have: each sets one field of the request, a switch or the value
// that follows it (as the next argument, or after "=").
struct OptionEntry {
    Option option;
    const char* name;
    bool Request::*is_set;                       // a switch
    std::optional<std::string> Request::*value;  // or an option with a value,
    const char* value_is;                        // which is this
};

constexpr OptionEntry option_entries[] = {
    {option_list, "--list", &Request::list, nullptr, nullptr},
    {option_check, "--check", &Request::check, nullptr, nullptr},
    {option_foreign_folder, "--foreign-folder", &Request::foreign_folder, nullptr, nullptr},
    {option_table, "--table", nullptr, &Request::table_path, "the path of a table file"},
    {option_table, "--table-encoding", nullptr, &Request::table_encoding, "the name of the table file's encoding"},
    {option_encoding, "--encoding", nullptr, &Request::encoding, "the name of a code page"},
    {option_widths, "--widths", nullptr, &Request::widths_path, "the path of a width table"},
    {option_widths, "--line-width", nullptr, &Request::line_width, "a width"},
    {option_widths, "--lines", nullptr, &Request::lines, "a number of lines"},
    {option_widths, "--wrap", &Request::wrap, nullptr, nullptr},
    {option_with_original, "--with-original", &Request::with_original, nullptr, nullptr},
};

bool is_help(const std::string& argument) {
    return argument == "--help" || argument == "-h" || is_system_help_option(argument);
}

// The option of `tool` that `argument` names ("--table=x" names --table), or null.
const OptionEntry* option_named(Tool tool, const std::string& argument) {
    for (const OptionEntry& entry : option_entries) {
        if (!(tool_options(tool) & entry.option)) continue;
        const std::size_t length = std::char_traits<char>::length(entry.name);
        if (argument.compare(0, length, entry.name) != 0) continue;
        if (argument.size() == length || (entry.value && argument[length] == '=')) return &entry;
    }
    return nullptr;
}

// Why `argument`, which starts with "-", is none of `tool`'s options.
std::string unknown_option(Tool tool, const std::string& argument) {
    const std::string after = " goes after \"--\"";
    if (argument == "-") return std::string(tool_name(tool)) + " reads no standard input; a file named \"-\"" + after;
    return std::string("not an option of ") + tool_name(tool) +
           "; --help lists them, and a file whose name starts with \"-\"" + after;
}

// Options are looked for up to a "--"; any other argument that starts with "-" before it
// is refused, so that a mistyped option never becomes a path to read or to write over. A
// lone "-" is one too: no tool reads standard input. Help and version are answered even
// beside an argument refused.
CommandLine parse(Tool tool, const Arguments& arguments) {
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
        const OptionEntry* option = nullptr;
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
        } else if (option->is_set) {
            line.request.*option->is_set = true;
        } else {
            const std::size_t length = std::char_traits<char>::length(option->name);
            const bool joined = argument.size() > length;
            std::string value = joined ? argument.substr(length + 1) : at + 1 < arguments.size() ? arguments[++at] : "";
            if (value.empty()) {
                refuse(option->name, std::string("needs ") + option->value_is + " after it");
            } else {
                line.request.*option->value = std::move(value);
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
    if ((tool_options(tool) & option_output) && paths.size() > 1) {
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
            status = diagnostics.fail(quoted(line.refused), line.refusal);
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
