// Every tool started without an argument prints its banner, touches nothing, ends with 0;
// --help and --version print what they say; an argument that looks like an option and is
// none of the tool's is refused.
#include <cerrno>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

struct BannerCase {
    const char* name;
    const char* program;
    const char* title;
    const char* usage;
};

void PrintTo(const BannerCase& c, std::ostream* out) { *out << c.name; }

class BannerCli : public testing::TestWithParam<BannerCase> {};

TEST_P(BannerCli, PrintsBannerAndCreatesNothing) {
    support::TempDir dir;
    const BannerCase& c = GetParam();
    const support::Run run = support::run_program(c.program, {}, {dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, std::string(c.title) + TOOLS_MAKER_URL + "-\n\n" + c.usage + "\n\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(support::read_tree(dir.path()).empty());
}

TEST_P(BannerCli, HelpAndVersionTouchNothing) {
    support::TempDir dir;
    const BannerCase& c = GetParam();
    const std::string banner = std::string(c.title) + TOOLS_MAKER_URL + "-\n\n" + c.usage + "\n\n";
    const support::Run help = support::run_program(c.program, {"--help"}, {dir.path()});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.substr(0, banner.size()), banner);
    EXPECT_NE(help.out.find("Exit status: 0 everything was written"), std::string::npos);
    // -h is the same, and so is a help option after a path: the path is then not read.
    EXPECT_EQ(support::run_program(c.program, {"-h"}, {dir.path()}).out, help.out);
    EXPECT_EQ(support::run_program(c.program, {"missing.dat", "--help"}, {dir.path()}).out, help.out);
    const support::Run version = support::run_program(c.program, {"--version"}, {dir.path()});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(c.name) + " 0.9\n");
    // "--" lets a file's name start with "--": it is then an input like any other.
    const support::Run dashed = support::run_program(c.program, {"--", "--help"}, {dir.path()});
    EXPECT_EQ(dashed.status, 2);
    EXPECT_EQ(dashed.err, std::string(c.name) + ": \"--help\": " + support::system_words(ENOENT) + "\n");
    EXPECT_TRUE(support::read_tree(dir.path()).empty());
}

// Paths after the ones a tool takes are not used, as they never were, but the run names
// them: a user who dropped three files learns why only the first was done.
TEST_P(BannerCli, FurtherPathsAreNamedAndIgnored) {
    support::TempDir dir;
    const BannerCase& c = GetParam();
    const bool takes_output = std::string(c.usage).find('[') != std::string::npos;
    const std::vector<std::string> arguments = takes_output ? std::vector<std::string>{"--", "--a", "out", "b", "c"}
                                                            : std::vector<std::string>{"--", "--a", "b", "c"};
    const support::Run run = support::run_program(c.program, arguments, {dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string(c.name) + ": \"b\", \"c\": ignored, " + c.name + " takes " +
                           (takes_output ? "one input (and an output path)" : "one input") + " at a time\n" + c.name +
                           ": \"--a\": " + support::system_words(ENOENT) + "\n");
    EXPECT_TRUE(support::read_tree(dir.path()).empty());
}

// A folder with an input for every tool, each as the tools left it and then edited, so that
// a run of any tool (an extraction, a dump, a rebuild) would change something in it.
void make_inputs(const support::TempDir& dir) {
    const std::vector<fixtures::Block> script = {{"Hello", "bye"}, {}, {"Line one"}};
    const std::string dump = fixtures::dump_of({{"Hallo", "bye"}, {}, {"Line one"}});
    ASSERT_TRUE(fixtures::write_file(dir / "game.dat", fixtures::make_dat({{1, 1, {{"a", 1, 1, "data"}}}})));
    ASSERT_TRUE(fixtures::write_file(dir / "event.bin", fixtures::make_bin(script)));
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", dump));
    ASSERT_TRUE(fixtures::write_file(dir / "talk.ctd", fixtures::make_ctd(script)));
    ASSERT_TRUE(fixtures::write_file(dir / "talk.txt", dump));
    ASSERT_TRUE(
        fixtures::write_sparse_file(dir / "disc.iso", fixtures::image_patches(fixtures::numbered_hidden_files())));
    ASSERT_EQ(support::run_program(KORBEX, {"game.dat"}, {dir.path()}).status, 0);
    ASSERT_EQ(support::run_program(VIMLORN, {"disc.iso"}, {dir.path()}).status, 0);
    ASSERT_TRUE(fixtures::write_file(dir / "game/Table 1/a", "edited"));
    ASSERT_TRUE(fixtures::write_file(dir / "ISO/FILE000.BIN", "edited"));
}

// What each tool is given in the table below: its input, and its output path if it takes one.
struct OptionCase {
    const char* name;
    const char* program;
    std::vector<std::string> paths;
    const char* foreign;  // an option of another tool
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class UnknownOptionCli : public testing::TestWithParam<OptionCase> {};

// Refused in every place, before the input, after it and after the output path, with status
// 2 and nothing read or written: a mistyped option, a short one, another tool's option, a
// lone "-" (no tool reads standard input) and an option given a value it does not take.
TEST_P(UnknownOptionCli, IsRefusedWhereverItStands) {
    const OptionCase& c = GetParam();
    support::TempDir dir;
    make_inputs(dir);
    const std::map<std::string, std::string> before = support::read_tree(dir.path());
    const std::string tool = c.name;
    const std::string unknown = "; --help lists them, and a file whose name starts with \"-\" goes after \"--\"\n";
    const std::pair<std::string, std::string> refusals[] = {
        {"--lsit", tool + ": \"--lsit\": not an option of " + tool + unknown},
        {"-n", tool + ": \"-n\": not an option of " + tool + unknown},
        {c.foreign, tool + ": \"" + c.foreign + "\": not an option of " + tool + unknown},
        {"--check=yes", tool + ": \"--check=yes\": not an option of " + tool + unknown},
        {"-", tool + ": \"-\": " + tool + " reads no standard input; a file named \"-\" goes after \"--\"\n"},
    };
    for (const auto& [option, err] : refusals) {
        for (std::size_t at = 0; at <= c.paths.size(); ++at) {
            std::vector<std::string> arguments = c.paths;
            arguments.insert(arguments.begin() + static_cast<std::ptrdiff_t>(at), option);
            SCOPED_TRACE(option + " at " + std::to_string(at));
            const support::Run run = support::run_program(c.program, arguments, {dir.path()});
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, err);
            EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), before));
        }
    }
    // After "--", a name that starts with "-" is a path like any other.
    if (c.paths.size() == 2) {
        const support::Run run = support::run_program(c.program, {c.paths[0], "--", "-out"}, {dir.path()});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(support::read_tree(dir.path()).count("-out"));
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, UnknownOptionCli,
                         testing::Values(OptionCase{"korbex", KORBEX, {"game.dat"}, "--table"},
                                         OptionCase{"bindump", BINDUMP, {"event.bin"}, "--list"},
                                         OptionCase{"ctddump", CTDDUMP, {"talk.ctd"}, "--check"},
                                         OptionCase{"vimlorn", VIMLORN, {"disc.iso"}, "--check"},
                                         OptionCase{"korpack", KORPACK, {"game.dat", "out.dat"}, "--list"},
                                         OptionCase{"bininsert", BININSERT, {"event.bin", "out.bin"}, "--list"},
                                         OptionCase{"ctdinsert", CTDINSERT, {"talk.ctd", "out.ctd"}, "--list"},
                                         OptionCase{"vimpack", VIMPACK, {"disc.iso", "out.iso"}, "--table"}),
                         [](const auto& test) { return std::string(test.param.name); });

// An option's value may not be missing or empty: "--table" last, and "--table=".
TEST(OptionValueCli, AMissingValueIsRefused) {
    support::TempDir dir;
    make_inputs(dir);
    const std::map<std::string, std::string> before = support::read_tree(dir.path());
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"event.bin", "--table"}, std::vector<std::string>{"--table=", "event.bin"}}) {
        const support::Run run = support::run_program(BINDUMP, arguments, {dir.path()});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "bindump: \"--table\": needs the path of a table file after it\n");
        EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), before));
    }
}

// "/?" asks for help on Windows, as its own programs take it; elsewhere it is a path like
// any other. The entry parses it for every tool alike, so one tool shows it.
TEST(SystemHelpCli, SlashQuestionMarkIsHelpOnlyOnWindows) {
    support::TempDir dir;
    const support::Run run = support::run_program(KORBEX, {"/?"}, {dir.path()});
    if (support::windows_file_names) {
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, support::run_program(KORBEX, {"-h"}, {dir.path()}).out);
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "korbex: \"/?\": " + support::system_words(ENOENT) + "\n");
    }
    EXPECT_TRUE(support::read_tree(dir.path()).empty());
}

// A run with something to read waits for Enter only in a console of its own that standard
// input reads: here input is the null device, so neither the banner nor a failure waits,
// in a console of its own or none. (Wine gives a program started in a console of its own
// no console input, so the wait itself cannot be shown there.)
TEST(ConsoleWindowCli, NoWaitWithoutConsoleInput) {
    support::TempDir dir;
    support::RunOptions own_console(dir.path());
    own_console.own_console = true;
    const support::Run banner = support::run_program(KORBEX, {}, own_console);
    EXPECT_EQ(banner.status, 0);
    EXPECT_EQ(banner.out, support::run_program(KORBEX, {}, {dir.path()}).out);
    EXPECT_EQ(banner.err, "");
    const support::Run failed = support::run_program(KORBEX, {"missing.dat"}, own_console);
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.err, "korbex: \"missing.dat\": " + support::system_words(ENOENT) + "\n");
    EXPECT_TRUE(support::read_tree(dir.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Tools, BannerCli,
    testing::Values(
        BannerCase{"korbex", KORBEX, "Quorvane Dat Extractor by Ketterl v0.9 -", "korbex file.dat"},
        // The dumpers' usage lines name korbex: that is how their banners read.
        BannerCase{"bindump", BINDUMP, "Quorvane Bin Dumper by Ketterl v0.9 -", "korbex file.bin"},
        BannerCase{"ctddump", CTDDUMP, "Quorvane Ctd Dumper by Ketterl v0.9 -", "korbex file.ctd"},
        BannerCase{"vimlorn", VIMLORN, "Quorvane Hidden Files Extractor by Ketterl v0.9 -", "vimlorn file.iso"},
        BannerCase{"korpack", KORPACK, "Quorvane Dat Packer by Ketterl v0.9 -", "korpack file.dat [out.dat]"},
        BannerCase{"bininsert", BININSERT, "Quorvane Bin Inserter by Ketterl v0.9 -", "bininsert file.bin [out.bin]"},
        BannerCase{"ctdinsert", CTDINSERT, "Quorvane Ctd Inserter by Ketterl v0.9 -", "ctdinsert file.ctd [out.ctd]"},
        BannerCase{"vimpack", VIMPACK, "Quorvane Hidden Files Packer by Ketterl v0.9 -", "vimpack file.iso [out.iso]"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
