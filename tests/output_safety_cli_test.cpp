// What already sits at an output's name never turns the output against the user: links
// are replaced, not followed; FIFOs inside an extractor's folder are replaced, not opened,
// and at a dump's name refused; an earlier file of its own is kept as its backup;
// directories are refused, and so are, on Windows, files another program holds open and
// read-only files.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

namespace fs = std::filesystem;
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
    if (c.in_the_way == InTheWay::fifo) SKIP_UNLESS_SUPPORTED(fifo);
    if (c.in_the_way == InTheWay::symbolic_link || c.in_the_way == InTheWay::dangling_link) {
        SKIP_UNLESS_SUPPORTED(symbolic_link);
    }
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "work"));
    ASSERT_TRUE(support::make_dir(dir / "sentinel"));
    ASSERT_TRUE(fixtures::write_file(dir / "sentinel/keep", "keep"));
    ASSERT_TRUE(fixtures::write_file(dir / "work" + "/" + c.output->input, c.output->make_input()));
    const std::string at = dir / "work" + "/" + c.output->output;
    const std::string parent = at.substr(0, at.rfind('/'));
    if (parent != dir / "work") fs::create_directories(fs::u8path(parent));
    std::error_code error;
    switch (c.in_the_way) {
        case InTheWay::symbolic_link:
            ASSERT_TRUE(support::make_symlink(dir / "sentinel/keep", at));
            break;
        case InTheWay::dangling_link:
            ASSERT_TRUE(support::make_symlink(dir / "sentinel/new", at));
            break;
        case InTheWay::hard_link:
            fs::create_hard_link(fs::u8path(dir / "sentinel/keep"), fs::u8path(at), error);
            ASSERT_FALSE(error) << error.message();
            break;
        case InTheWay::fifo:
            ASSERT_TRUE(support::make_fifo(at));
            break;
        case InTheWay::directory:
            ASSERT_TRUE(support::make_dir(at));
            break;
    }

    const support::Run run = support::run_program(c.output->program, {c.output->input}, {dir / "work"});

    EXPECT_TRUE(support::same_tree(support::read_tree(dir / "sentinel"), (Tree{{"keep", "keep"}})));
    const fs::file_status status = fs::symlink_status(fs::u8path(at), error);
    ASSERT_FALSE(error) << error.message();
    const bool dump = c.output->program == std::string(BINDUMP);
    if (c.in_the_way == InTheWay::directory) {
        EXPECT_EQ(run.status, c.output->status_when_refused);
        EXPECT_NE(run.err.find("\"" + support::joined(c.output->output) +
                               "\": cannot create: " + support::system_words(EISDIR)),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(fs::is_directory(status));
    } else if (c.in_the_way == InTheWay::fifo && dump) {
        // A FIFO at a dump's name is never replaced; inside an extractor's folder it is.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "bindump: \"s.txt\": is a FIFO, not replaced\n");
        EXPECT_EQ(status.type(), fs::file_type::fifo);
    } else {
        // A name that is a file of its own (a hard link is one) holds an earlier file, kept
        // as its backup: only that name moves, the sentinel keeps its bytes.
        const bool kept = c.in_the_way == InTheWay::hard_link;
        const std::string file = std::string(c.output->output).substr(std::string(c.output->output).find('/') + 1);
        const std::string note = dump ? "bindump: \"s.txt\": the earlier dump differs and is kept as \"s.txt~\"\n"
                                 : c.output->program == std::string(KORBEX)
                                     ? "korbex: 1 file in \"x\" differed from the archive and is kept as \"<name>~\" "
                                       "(the first: \"" +
                                           support::joined(file) + "\"); rename it back to keep it\n"
                                     : "vimlorn: 1 file in \"ISO\" differed from the image and is kept as \"<name>~\" "
                                       "(the first: \"" +
                                           file + "\"); rename it back to keep it\n";
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, kept ? note : "");
        if (kept) {
            EXPECT_EQ(support::link_count(at + "~"), 2u);
        }
        EXPECT_TRUE(fs::is_regular_file(status));
        EXPECT_EQ(support::link_count(at), 1u);
        EXPECT_EQ(support::read_file(at), c.output->expected());
    }
}

std::vector<Case> all_cases() {
    const std::pair<InTheWay, const char*> kinds[] = {{InTheWay::symbolic_link, "symbolic_link"},
                                                      {InTheWay::dangling_link, "dangling_link"},
                                                      {InTheWay::hard_link, "hard_link"},
                                                      {InTheWay::fifo, "fifo"},
                                                      {InTheWay::directory, "directory"}};
    std::vector<Case> cases;
    for (const Output& output : outputs) {
        for (const auto& [kind, name] : kinds) cases.push_back({&output, kind, name});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Kinds, OutputSafetyCli, testing::ValuesIn(all_cases()),
                         [](const auto& test) { return std::string(test.param.output->name) + "_" + test.param.name; });

// What sits at an output's name and is not replaced: a file another program holds open
// and shares with none, and one with the read-only attribute, as Windows' own programs
// leave them; a folder, on every system. Each is left as it was, nothing else is made, and
// one message gives the cause.
enum class Holder { other_program, read_only, folder };

struct RefusedOutput {
    const char* name;
    const char* program;
    const char* argument;
    const char* output;  // the output's path in the test's folder
    Tree (*inputs)();    // what the run reads
    std::string (*made)();
    int status;  // when refused
};

Tree archive_and_folder() { return {{"x.dat", archive()}, {"x/Table 1/title.tim", archive_file()}}; }

const RefusedOutput refused_outputs[] = {
    {"korbex", KORBEX, "x.dat", "x/Table 1/title.tim",
     [] {
         return Tree{{"x.dat", archive()}};
     },
     archive_file, 1},
    {"korpack", KORPACK, "x.dat", "x.new.dat", archive_and_folder, archive, 2},
    {"bininsert", BININSERT, "s.bin", "s.new.bin",
     [] {
         return Tree{{"s.bin", script()}, {"s.txt", dump()}};
     },
     script, 2},
};

struct RefusalCase {
    const RefusedOutput* output;
    Holder holder;
    const char* name;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.output->name << "_" << c.name; }

class OutputRefusalCli : public testing::TestWithParam<RefusalCase> {};

TEST_P(OutputRefusalCli, WhatMayNotBeReplacedStaysAsItWas) {
    const RefusalCase& c = GetParam();
    if (c.holder == Holder::other_program) SKIP_UNLESS_SUPPORTED(unshared_open);
    support::TempDir dir;
    const std::string at = dir / c.output->output;
    fs::create_directories(fs::u8path(at).parent_path());
    for (const auto& [name, bytes] : c.output->inputs()) {
        fs::create_directories(fs::u8path(dir / name).parent_path());
        ASSERT_TRUE(fixtures::write_file(dir / name, bytes));
    }
    if (c.holder == Holder::folder) {
        ASSERT_TRUE(support::make_dir(at));
    } else {
        ASSERT_TRUE(fixtures::write_file(at, "old"));
    }
    if (c.holder == Holder::read_only) support::make_read_only(at);
    Tree expected = support::read_tree(dir.path());
    std::optional<support::UnsharedOpen> held;
    if (c.holder == Holder::other_program) {
        held.emplace(at);
        ASSERT_TRUE(held->held());
    }

    const support::Run run = support::run_program(c.output->program, {c.output->argument}, {dir.path()});
    held.reset();
    fs::permissions(fs::u8path(at), fs::perms::owner_write, fs::perm_options::add);  // so that it can be removed

    if (c.holder == Holder::read_only && !support::read_only_files_kept) {
        // An extracted file's earlier file differs: it is kept. A default name gets no backup.
        const bool kept = c.output->program == std::string(KORBEX);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, kept ? "korbex: 1 file in \"x\" differed from the archive and is kept as \"<name>~\" (the "
                                  "first: \"Table 1/title.tim\"); rename it back to keep it\n"
                                : "");
        expected[c.output->output] = c.output->made();
        if (kept) expected[std::string(c.output->output) + "~"] = "old";
    } else {
        const std::string why = c.holder == Holder::other_program ? "is open in another program"
                                : c.holder == Holder::read_only   ? "is marked read-only, not replaced"
                                                                  : support::system_words(EISDIR);
        const std::string file = fs::u8path(at).filename().u8string();
        EXPECT_EQ(run.status, c.output->status);
        // One line, which names the file and gives the cause.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(file + "\": cannot "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string(": ") + why), std::string::npos) << run.err;
    }
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), expected));
}

std::vector<RefusalCase> refusal_cases() {
    const std::pair<Holder, const char*> holders[] = {{Holder::other_program, "held_open_by_another_program"},
                                                      {Holder::read_only, "read_only_attribute"},
                                                      {Holder::folder, "folder"}};
    std::vector<RefusalCase> cases;
    for (const RefusedOutput& output : refused_outputs) {
        for (const auto& [holder, name] : holders) {
            // korbex's folder at a file's name is a case of the table above.
            if (holder != Holder::folder || output.program != std::string(KORBEX)) {
                cases.push_back({&output, holder, name});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Holders, OutputRefusalCli, testing::ValuesIn(refusal_cases()),
                         [](const auto& test) { return std::string(test.param.output->name) + "_" + test.param.name; });

// The input is never replaced, even when an output's name reaches it through a hard link
// or a symbolic link of the user's own.
TEST(OutputSafetyCli, InputIsNeverReplacedThroughAHardLink) {
    support::TempDir dir;
    const std::string bytes = script();
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", bytes));
    std::error_code error;
    fs::create_hard_link(fs::u8path(dir / "s.bin"), fs::u8path(dir / "s.txt"), error);
    ASSERT_FALSE(error) << error.message();
    const support::Run run = support::run_program(BINDUMP, {"s.bin"}, {dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "bindump: \"s.txt\": cannot create: is the input file being read\n");
    EXPECT_EQ(support::read_file(dir / "s.bin"), bytes);
}

// A symbolic link at the output's name is replaced: the input it points to stays as it is.
TEST(OutputSafetyCli, InputIsNeverReplacedThroughASymbolicLink) {
    SKIP_UNLESS_SUPPORTED(symbolic_link);
    support::TempDir dir;
    const std::string bytes = script();
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", bytes));
    ASSERT_TRUE(support::make_symlink("s.bin", dir / "s.txt"));
    const support::Run again = support::run_program(BINDUMP, {"s.bin"}, {dir.path()});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(support::read_file(dir / "s.bin"), bytes);
    EXPECT_EQ(support::read_file(dir / "s.txt"), dump());
}

// A table folder is the tool's own: one that exists as a link is never entered. The top
// folder is the user's choice of place: a link there is followed.
TEST(OutputSafetyCli, TableFolderLinksAreRefusedTopFolderLinksFollowed) {
    SKIP_UNLESS_SUPPORTED(symbolic_link);
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "sentinel"));
    ASSERT_TRUE(support::make_dir(dir / "elsewhere"));
    const std::string one = pattern("one", 2048), two = pattern("two", 2048);
    ASSERT_TRUE(fixtures::write_file(dir / "x.dat",
                                     fixtures::make_dat({{1, 1, {{"one", 1, 1, one}}}, {2, 4, {{"two", 1, 1, two}}}})));
    ASSERT_TRUE(support::make_symlink("elsewhere", dir / "x"));
    ASSERT_TRUE(support::make_symlink(dir / "sentinel", dir / "elsewhere/Table 1"));

    const support::Run run = support::run_program(KORBEX, {"x.dat"}, {dir.path()});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Table 2\\two  [1\\1]\n");
    EXPECT_EQ(run.err, "korbex: \"" + support::joined("x/Table 1") +
                           "\": cannot create directory: is a symbolic link, not entered; "
                           "its files are skipped\n");
    EXPECT_TRUE(support::read_tree(dir / "sentinel").empty());
    EXPECT_EQ(support::read_file(dir / "elsewhere/Table 2/two"), two);
}

// Folders are opened for searching only: one the user may write and search, but not list,
// works. (As root every folder can be listed, so the tool then runs as nobody.)
TEST(OutputSafetyCli, WritableSearchableUnreadableFolderWorks) {
    SKIP_UNLESS_SUPPORTED(permission_bits);
    support::TempDir dir;
    const std::string one = pattern("one", 2048);
    ASSERT_TRUE(fixtures::write_file(dir / "x.dat", fixtures::make_dat({{1, 1, {{"one", 1, 1, one}}}})));
    ASSERT_TRUE(support::make_dir(dir / "x"));
    fs::permissions(dir.path(), fs::perms(0777));
    fs::permissions(dir / "x.dat", fs::perms(0644));
    fs::permissions(dir / "x", fs::perms(0333));

    const std::variant<std::string, support::Unavailable> reachable =
        support::program_nobody_can_run(KORBEX, dir.path());
    if (const auto* unreachable = std::get_if<support::Unavailable>(&reachable)) GTEST_SKIP() << unreachable->why_not;
    const std::string& korbex = std::get<std::string>(reachable);
    support::RunOptions options{dir.path()};
    options.as_nobody = true;
    const support::Run run = support::run_program(korbex, {"x.dat"}, options);
    fs::permissions(dir / "x", fs::perms(0755));

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Table 1\\one  [1\\1]\n");
    EXPECT_EQ(support::read_file(dir / "x/Table 1/one"), one);
}

}  // namespace
