// The round trip of the README (on POSIX) and of the Windows README.txt (under Windows),
// run as written on the bundled samples: the commands come from the documents' own text, so
// that a newcomer's first steps and the tools cannot drift apart.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "process.hpp"

namespace {

// One command of a walk-through, and the lines the document shows it printing (none: not
// shown, so not checked; a line "..." stands for lines left out).
struct Step {
    std::string command;
    std::vector<std::string> shown;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The "$ " lines of the first fenced block after the line `heading` of a Markdown text, each
// without its "  # comment", with the lines that follow it up to the next command or a blank.
std::vector<Step> markdown_steps(const std::string& text, const std::string& heading) {
    std::vector<Step> steps;
    bool in_section = false, in_block = false;
    for (const std::string& line : lines_of(text)) {
        if (!in_section) {
            in_section = line == heading;
        } else if (line.rfind("```", 0) == 0) {
            if (in_block) break;
            in_block = true;
        } else if (in_block && line.rfind("$ ", 0) == 0) {
            std::string command = line.substr(2);
            const std::size_t comment = command.find("  # ");
            if (comment != std::string::npos) command.erase(comment);
            command.erase(command.find_last_not_of(' ') + 1);
            steps.push_back({command, {}});
        } else if (in_block && !steps.empty() && !line.empty()) {
            steps.back().shown.push_back(line);
        }
    }
    return steps;
}

// The "  > " lines of the section `heading` of the plain-text README.txt (its title
// underlined with "-"), up to the next section.
std::vector<Step> text_steps(const std::string& text, const std::string& heading) {
    std::vector<Step> steps;
    const std::vector<std::string> lines = lines_of(text);
    bool in_section = false;
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const bool title = at + 1 < lines.size() && !lines[at].empty() &&
                           lines[at + 1].find_first_not_of('-') == std::string::npos && !lines[at + 1].empty();
        if (title) {
            if (in_section) break;
            in_section = lines[at] == heading;
        } else if (in_section && lines[at].rfind("  > ", 0) == 0) {
            steps.push_back({lines[at].substr(4), {}});
        }
    }
    return steps;
}

// Whether `printed` is what the document shows: the same lines, or around a "..." the
// shown lines before it first and those after it last.
testing::AssertionResult shows(const std::vector<std::string>& printed, const std::vector<std::string>& shown) {
    if (shown.empty()) return testing::AssertionSuccess();
    std::size_t gap = shown.size();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == "...") gap = i;
    }
    const std::size_t after = gap == shown.size() ? 0 : shown.size() - gap - 1;
    const bool fits = gap == shown.size() ? printed == shown
                                          : printed.size() >= gap + after &&
                                                std::equal(shown.begin(), shown.begin() + gap, printed.begin()) &&
                                                std::equal(shown.end() - after, shown.end(), printed.end() - after);
    if (fits) return testing::AssertionSuccess();
    std::string text = "printed:\n";
    for (const std::string& line : printed) text += "  " + line + "\n";
    text += "the document shows:\n";
    for (const std::string& line : shown) text += "  " + line + "\n";
    return testing::AssertionFailure() << text;
}

// The tools, the samples and an editor that makes the stated edit, in a fresh folder; then
// every step of the walk-through there, each of which must succeed and print what is shown.
void walk_through(const std::vector<Step>& steps) {
    SKIP_UNLESS_SUPPORTED(shell_lines);
    ASSERT_GE(steps.size(), 8u) << "the walk-through was not found in the document";
    support::TempDir dir;
    const std::string tools = dir / "tools", samples = dir / "samples";
    ASSERT_TRUE(support::make_dir(tools));
    ASSERT_TRUE(support::make_dir(samples));
    namespace fs = std::filesystem;
    for (const char* program : {KORBEX, BINDUMP, CTDDUMP, VIMLORN, KORPACK, BININSERT, CTDINSERT, VIMPACK}) {
        fs::copy_file(fs::u8path(program), fs::u8path(tools) / fs::u8path(program).filename());
    }
    // The editor: $EDITOR on POSIX, Notepad (found in the PATH before Windows' own) there.
    const std::string editor = tools + (support::windows_file_names ? "/notepad.exe" : "/stated_edit");
    fs::copy_file(fs::u8path(STATED_EDIT), fs::u8path(editor));
    ASSERT_EQ(support::run_program(MAKE_SAMPLES, {samples}, {}).status, 0);

    support::RunOptions options(samples);
    const char* path = std::getenv("PATH");
    const std::string tools_path = support::windows_file_names ? fs::u8path(tools).make_preferred().u8string() : tools;
    options.environment = {{"PATH", tools_path + (support::windows_file_names ? ";" : ":") + (path ? path : "")},
                           {"EDITOR", editor},
                           {"STATED_EDIT_FROM", "Welcome to Quorvane."},
                           {"STATED_EDIT_TO", "Welcome, traveller!"}};
    // Each step runs in the folder the one before it left, as in a user's console: the
    // shell says where it ended after a marker line.
    const std::string marker = "walk-through folder:";
    const std::string where =
        support::windows_file_names ? " && echo " + marker + " && cd" : " && echo " + marker + " && pwd";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        const support::Run done = support::run_shell_line(step.command + where, options);
        ASSERT_EQ(done.status, 0) << done.err;
        // cmd echoes the space before "&&", and may end with an empty line.
        std::vector<std::string> printed = lines_of(done.out);
        for (std::string& line : printed) line.erase(line.find_last_not_of(' ') + 1);
        while (!printed.empty() && printed.back().empty()) printed.pop_back();
        ASSERT_TRUE(printed.size() >= 2 && printed[printed.size() - 2] == marker) << done.out;
        options.directory = printed.back();
        printed.resize(printed.size() - 2);
        EXPECT_TRUE(shows(printed, step.shown));
    }

    // Whatever the document's own last steps look at, the new image holds both changes.
    const std::string again = dir / "again";
    ASSERT_TRUE(support::make_dir(again));
    ASSERT_EQ(support::run_program(VIMLORN, {samples + "/disc.new.iso"}, {again}).status, 0);
    ASSERT_TRUE(fs::copy_file(fs::u8path(again + "/ISO/FILE012.BIN"), fs::u8path(again + "/game.dat")));
    ASSERT_EQ(support::run_program(KORBEX, {"game.dat"}, {again}).status, 0);
    EXPECT_TRUE(support::same_text(support::read_file(again + "/game/Table 1/title.tim"),
                                   support::read_file(samples + "/my-title.tim")));
    EXPECT_NE(support::read_file(again + "/game/Table 2/event.bin").find("Welcome, traveller!"), std::string::npos);
}

std::string document(const char* path) { return support::read_file(path); }

// Each document's commands are its own system's: a POSIX shell's, cmd's.
TEST(WalkThroughCli, ReadmeRoundTripRunsOnTheSamples) {
    if (support::windows_file_names) GTEST_SKIP() << "the README's commands are a POSIX shell's";
    walk_through(markdown_steps(document(README), "## The way back"));
}

TEST(WalkThroughCli, WindowsReadmeRoundTripRunsOnTheSamples) {
    if (!support::windows_file_names) GTEST_SKIP() << "README.txt's commands are cmd's";
    walk_through(text_steps(document(WINDOWS_README), "The round trip"));
}

}  // namespace
