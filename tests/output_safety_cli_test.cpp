// What already sits at an output's name never turns the output against the user: links
// are replaced, not followed; FIFOs are replaced, not opened; directories are refused.
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using Tree = std::map<std::string, std::string>;
using fixtures::pattern;

// What is put at the output's name before the run.
enum class InTheWay { symbolic_link, dangling_link, hard_link, fifo, directory };

struct Output {
    const char* name;
    const char* program;
    const char* input;   // written into the sandbox's work folder
    const char* output;  // the output's path there
    std::string (*make_input)();
    std::string (*expected)();  // the output's bytes
    int status_when_refused;
};

std::string archive() { return fixtures::make_dat({{1, 1, {{"title.tim", 1, 1, pattern("title", 2048)}}}}); }
std::string archive_file() { return pattern("title", 2048); }
std::string image() { return fixtures::flatten(fixtures::image_patches(fixtures::numbered_hidden_files())); }
std::string image_file() {
    const fixtures::HiddenFile first = fixtures::numbered_hidden_files()[0];
    return fixtures::sectors_of(first.data, first.sectors);
}
std::string script() { return fixtures::make_bin({{"hello"}}); }
std::string dump() { return fixtures::dump_of({{"hello"}}); }

const Output outputs[] = {
    {"archive_file", KORBEX, "x.dat", "x/Table 1/title.tim", archive, archive_file, 1},
    {"image_file", VIMLORN, "disc.iso", "ISO/FILE000.BIN", image, image_file, 1},
    {"dump", BINDUMP, "s.bin", "s.txt", script, dump, 2},
};

struct Case {
    const Output* output;
    InTheWay in_the_way;
    const char* name;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.output->name << "_" << c.name; }

class OutputSafetyCli : public testing::TestWithParam<Case> {};

// A sandbox with a sentinel folder and file beside the work folder, which no run may touch.
TEST_P(OutputSafetyCli, SentinelIsUntouchedAndTheRunEnds) {
    const Case& c = GetParam();
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "work"));
    ASSERT_TRUE(support::make_dir(dir / "sentinel"));
    ASSERT_TRUE(fixtures::write_file(dir / "sentinel/keep", "keep"));
    ASSERT_TRUE(fixtures::write_file(dir / "work" + "/" + c.output->input, c.output->make_input()));
    const std::string at = dir / "work" + "/" + c.output->output;
    const std::string parent = at.substr(0, at.rfind('/'));
    if (parent != dir / "work") std::filesystem::create_directories(parent);
    switch (c.in_the_way) {
    case InTheWay::symbolic_link: ASSERT_EQ(::symlink((dir / "sentinel/keep").c_str(), at.c_str()), 0); break;
    case InTheWay::dangling_link: ASSERT_EQ(::symlink((dir / "sentinel/new").c_str(), at.c_str()), 0); break;
    case InTheWay::hard_link: ASSERT_EQ(::link((dir / "sentinel/keep").c_str(), at.c_str()), 0); break;
    case InTheWay::fifo: ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); break;
    case InTheWay::directory: ASSERT_TRUE(support::make_dir(at)); break;
    }

    const support::Run run = support::run_program(c.output->program, {c.output->input}, {dir / "work"});

    EXPECT_TRUE(support::same_tree(support::read_tree(dir / "sentinel"), (Tree{{"keep", "keep"}})));
    struct stat status {};
    ASSERT_EQ(::lstat(at.c_str(), &status), 0);
    if (c.in_the_way == InTheWay::directory) {
        EXPECT_EQ(run.status, c.output->status_when_refused);
        EXPECT_NE(run.err.find(std::string("\"") + c.output->output + "\": cannot create: Is a directory"),
                  std::string::npos) << run.err;
        EXPECT_TRUE(S_ISDIR(status.st_mode));
    } else {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_nlink, 1u);
        EXPECT_EQ(support::read_file(at), c.output->expected());
    }
}

std::vector<Case> all_cases() {
    const std::pair<InTheWay, const char*> kinds[] = {
        {InTheWay::symbolic_link, "symbolic_link"}, {InTheWay::dangling_link, "dangling_link"},
        {InTheWay::hard_link, "hard_link"}, {InTheWay::fifo, "fifo"}, {InTheWay::directory, "directory"}};
    std::vector<Case> cases;
    for (const Output& output : outputs) {
        for (const auto& [kind, name] : kinds) cases.push_back({&output, kind, name});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputSafetyCli, testing::ValuesIn(all_cases()), [](const auto& test) {
    return std::string(test.param.output->name) + "_" + test.param.name;
});

// The input is never replaced, even when an output's name reaches it through a hard link
// or a symbolic link of the user's own.
TEST(OutputSafetyCli, InputIsNeverReplaced) {
    support::TempDir dir;
    const std::string bytes = script();
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", bytes));
    ASSERT_EQ(::link((dir / "s.bin").c_str(), (dir / "s.txt").c_str()), 0);
    const support::Run run = support::run_program(BINDUMP, {"s.bin"}, {dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "bindump: \"s.txt\": cannot create: is the input file being read\n");
    EXPECT_EQ(support::read_file(dir / "s.bin"), bytes);

    // A link at the name is replaced: the input it points to stays as it is.
    ASSERT_EQ(::unlink((dir / "s.txt").c_str()), 0);
    ASSERT_EQ(::symlink("s.bin", (dir / "s.txt").c_str()), 0);
    const support::Run again = support::run_program(BINDUMP, {"s.bin"}, {dir.path()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(support::read_file(dir / "s.bin"), bytes);
    EXPECT_EQ(support::read_file(dir / "s.txt"), dump());
}

// A table folder is the tool's own: one that exists as a link is never entered. The top
// folder is the user's choice of place: a link there is followed.
TEST(OutputSafetyCli, TableFolderLinksAreRefusedTopFolderLinksFollowed) {
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "sentinel"));
    ASSERT_TRUE(support::make_dir(dir / "elsewhere"));
    const std::string one = pattern("one", 2048), two = pattern("two", 2048);
    ASSERT_TRUE(fixtures::write_file(dir / "x.dat", fixtures::make_dat({{1, 1, {{"one", 1, 1, one}}},
                                                                       {2, 4, {{"two", 1, 1, two}}}})));
    ASSERT_EQ(::symlink("elsewhere", (dir / "x").c_str()), 0);
    ASSERT_EQ(::symlink((dir / "sentinel").c_str(), (dir / "elsewhere/Table 1").c_str()), 0);

    const support::Run run = support::run_program(KORBEX, {"x.dat"}, {dir.path()});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Table 2\\two  [1\\1]\n");
    EXPECT_EQ(run.err, "korbex: \"x/Table 1\": cannot create directory: is a symbolic link, not entered; "
                       "its files are skipped\n");
    EXPECT_TRUE(support::read_tree(dir / "sentinel").empty());
    EXPECT_EQ(support::read_file(dir / "elsewhere/Table 2/two"), two);
}

// Folders are opened for searching only: one the user may write and search, but not list,
// works. (As root every folder can be listed, so the tool then runs as nobody.)
TEST(OutputSafetyCli, WritableSearchableUnreadableFolderWorks) {
    support::TempDir dir;
    const std::string one = pattern("one", 2048);
    ASSERT_TRUE(fixtures::write_file(dir / "x.dat", fixtures::make_dat({{1, 1, {{"one", 1, 1, one}}}})));
    ASSERT_TRUE(support::make_dir(dir / "x"));
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod((dir / "x.dat").c_str(), 0644), 0);
    ASSERT_EQ(::chmod((dir / "x").c_str(), 0333), 0);

    support::RunOptions options{dir.path()};
    options.as_nobody = true;
    const support::Run run = support::run_program(KORBEX, {"x.dat"}, options);
    ASSERT_EQ(::chmod((dir / "x").c_str(), 0755), 0);

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Table 1\\one  [1\\1]\n");
    EXPECT_EQ(support::read_file(dir / "x/Table 1/one"), one);
}

}  // namespace
