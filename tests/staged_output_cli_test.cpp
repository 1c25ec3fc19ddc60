// The staged output of the way back on POSIX: a signal that ends a run leaves no staged
// file beside the output, and the run still ends by that signal; one the tool or its
// starter ignores changes nothing. The output takes the input's permission bits.
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;
using fixtures::pattern;

struct Rebuilder {
    const char* name;
    const char* program;
    const char* argument;
    Tree inputs;              // what the run's folder holds, as read_tree gives it
    std::string output, out;  // the output's name, and what a whole run prints
    std::string output_bytes;
};

const Rebuilder& korpack() {
    // The folder holds no file, so every entry keeps its data: the output is the archive.
    static const std::string archive = fixtures::make_dat({{1, 1, {{"title", 1, 1, pattern("title", 2048)}}}});
    static const Rebuilder rebuilder{
        "korpack",      KORPACK,
        "game.dat",     {{"game.dat", archive}, {"game", "<dir>"}},
        "game.new.dat", "0 files changed: 0 in place, 0 moved; the archive grew by 0 sectors\n",
        archive};
    return rebuilder;
}

const Rebuilder& bininsert() {
    static const std::string script = fixtures::make_bin({{"hello"}});
    static const Rebuilder rebuilder{
        "bininsert",     BININSERT,
        "event.bin",     {{"event.bin", script}, {"event.txt", fixtures::dump_of({{"hello"}})}},
        "event.new.bin", "0 strings changed: 0 in place, 0 moved; the file grew by 0 bytes\n",
        script};
    return rebuilder;
}

const Rebuilder& vimpack() {
    // ISO is empty, so every entry keeps its data: the output is the image.
    static const std::string image = fixtures::flatten(fixtures::image_patches(fixtures::numbered_hidden_files()));
    static const Rebuilder rebuilder{
        "vimpack",      VIMPACK,
        "disc.iso",     {{"disc.iso", image}, {"ISO", "<dir>"}},
        "disc.new.iso", "Files from \"ISO\"\n0 files changed: 0 in place, 0 moved; the image grew by 0 sectors\n",
        image};
    return rebuilder;
}

bool make_inputs(const Rebuilder& rebuilder, const support::TempDir& dir) {
    for (const auto& [name, bytes] : rebuilder.inputs) {
        if (!(bytes == "<dir>" ? support::make_dir(dir / name) : fixtures::write_file(dir / name, bytes))) return false;
    }
    return true;
}

struct Signal {
    const char* name;
    int number;
};

// Every signal whose default action ends a process, SIGKILL aside.
std::vector<Signal> ending_signals() {
    std::vector<Signal> signals = {
        {"SIGHUP", SIGHUP},
        {"SIGINT", SIGINT},
        {"SIGQUIT", SIGQUIT},
        {"SIGILL", SIGILL},
        {"SIGTRAP", SIGTRAP},
        {"SIGABRT", SIGABRT},
        {"SIGBUS", SIGBUS},
        {"SIGFPE", SIGFPE},
        {"SIGUSR1", SIGUSR1},
        {"SIGSEGV", SIGSEGV},
        {"SIGUSR2", SIGUSR2},
        {"SIGALRM", SIGALRM},
        {"SIGTERM", SIGTERM},
        {"SIGXCPU", SIGXCPU},
        {"SIGVTALRM", SIGVTALRM},
        {"SIGPROF", SIGPROF},
        {"SIGSYS", SIGSYS},
#ifdef SIGPOLL
        {"SIGPOLL", SIGPOLL},
#endif
#if defined(__linux__) && defined(SIGSTKFLT)
        {"SIGSTKFLT", SIGSTKFLT},
#endif
#if defined(__linux__) && defined(SIGPWR)
        {"SIGPWR", SIGPWR},
#endif
#ifdef SIGRTMIN
        {"SIGRTMIN", SIGRTMIN},
        {"SIGRTMAX", SIGRTMAX},
#endif
    };
    return signals;
}

struct Case {
    const Rebuilder* rebuilder;
    Signal signal;
    bool started_ignored;  // as nohup starts a run
    bool ends;             // whether the signal ends the run
};

std::string name_of(const Case& c) {
    return std::string(c.rebuilder->name) + "_" + c.signal.name + (c.started_ignored ? "_started_ignored" : "");
}

void PrintTo(const Case& c, std::ostream* out) { *out << name_of(c); }

class StagedOutputCli : public testing::TestWithParam<Case> {};

TEST_P(StagedOutputCli, SignalRemovesTheStagedFileOrChangesNothing) {
    SKIP_UNLESS_SUPPORTED(preloading);
    const Case& c = GetParam();
    support::TempDir dir;
    ASSERT_TRUE(make_inputs(*c.rebuilder, dir));
    support::RunOptions options{dir.path()};
    // The sanitizers' own handlers for faults are left out of the way, so that the tool's
    // own meets them as in a build without them.
    options.environment = {{"LD_PRELOAD", PRELOADED_FAULTS},
                           {"TOOLS_SIGNAL_AT_RESIZE", std::to_string(c.signal.number)},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0:handle_segv=0:handle_sigbus=0:handle_sigfpe=0"}};
    if (c.started_ignored) options.ignored_signals = {c.signal.number};

    const support::Run run = support::run_program(c.rebuilder->program, {c.rebuilder->argument}, options);

    Tree expected = c.rebuilder->inputs;
    if (c.ends) {
        EXPECT_EQ(run.signal, c.signal.number);  // ended by it, not exited with its number
        EXPECT_EQ(run.out, "");
    } else {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, c.rebuilder->out);
        expected[c.rebuilder->output] = c.rebuilder->output_bytes;
    }
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), expected));
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const Rebuilder* rebuilder : {&korpack(), &bininsert(), &vimpack()}) {
        for (const Signal& signal : ending_signals()) cases.push_back({rebuilder, signal, false, true});
        // The tool's own: a closed pipe or a file-size limit fails a write instead.
        cases.push_back({rebuilder, {"SIGPIPE", SIGPIPE}, false, false});
        cases.push_back({rebuilder, {"SIGXFSZ", SIGXFSZ}, false, false});
        cases.push_back({rebuilder, {"SIGHUP", SIGHUP}, true, false});
        cases.push_back({rebuilder, {"SIGUSR1", SIGUSR1}, true, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, StagedOutputCli, testing::ValuesIn(all_cases()),
                         [](const auto& test) { return name_of(test.param); });

// Permission bits as a user writes them, such as "0640".
std::string octal(fs::perms mode) {
    std::ostringstream text;
    text << '0' << std::oct << static_cast<unsigned>(mode);
    return text.str();
}

// The output's permission bits are the input's, whatever the umask: it neither widens a
// private file's nor narrows a group's.
TEST(OutputModeCli, TakesTheInputsPermissionBits) {
    SKIP_UNLESS_SUPPORTED(permission_bits);
    const struct {
        fs::perms mode;
        unsigned umask;
    } cases[] = {{fs::perms(0600), 022}, {fs::perms(0640), 077}};
    for (const Rebuilder* rebuilder : {&korpack(), &bininsert(), &vimpack()}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(rebuilder->name) + " " + octal(c.mode));
            support::TempDir dir;
            ASSERT_TRUE(make_inputs(*rebuilder, dir));
            fs::permissions(dir / rebuilder->argument, c.mode);
            support::RunOptions options{dir.path()};
            options.umask = c.umask;

            const support::Run run = support::run_program(rebuilder->program, {rebuilder->argument}, options);

            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out, rebuilder->out);
            EXPECT_EQ(run.err, "");
            Tree expected = rebuilder->inputs;
            expected[rebuilder->output] = rebuilder->output_bytes;
            EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), expected));
            EXPECT_EQ(octal(fs::status(dir / rebuilder->output).permissions()), octal(c.mode));
        }
    }
}

}  // namespace
