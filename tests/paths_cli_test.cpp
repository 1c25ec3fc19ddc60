// Paths as the user gives them: the top folder named by the system's own rule, and paths
// longer than 260 characters.
#include <filesystem>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

namespace fs = std::filesystem;
using fixtures::pattern;

// "ab..dat" has the base name "ab.", which Windows would take for "ab": the folder is
// refused there, before anything is read or made; on POSIX it is a name like any other.
TEST(PathsCli, TopFolderNameFollowsTheSystemsRule) {
    support::TempDir dir;
    const std::string title = pattern("title", 2048);
    ASSERT_TRUE(fixtures::write_file(dir / "ab..dat", fixtures::make_dat({{1, 1, {{"title.tim", 1, 1, title}}}})));
    const std::map<std::string, std::string> before = support::read_tree(dir.path());
    for (const char* program : {KORBEX, KORPACK}) {
        SCOPED_TRACE(program);
        const support::Run run = support::run_program(program, {"ab..dat"}, {dir.path()});
        if (support::windows_file_names) {
            EXPECT_EQ(run.status, 2);
            const std::string tool = fs::u8path(program).stem().u8string();
            EXPECT_EQ(run.err, tool +
                                   ": \"ab.\": cannot name the folder of the files: ends in a dot or a space, "
                                   "which Windows drops\n");
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), before));
        } else {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(run.err, "");
        }
    }
    if (!support::windows_file_names) {
        EXPECT_EQ(support::read_file(dir / "ab./Table 1/title.tim"), title);
    }
}

// An archive deep in folders whose path, even relative, is longer than 260 characters:
// extracted, a file changed, and packed again beside it.
TEST(PathsCli, PathsLongerThan260CharactersWork) {
    support::TempDir dir;
    std::string deep;
    for (char letter = 'a'; letter < 'g'; ++letter) deep += std::string(50, letter) + "/";
    ASSERT_TRUE(fs::create_directories(fs::u8path(dir / deep)));
    const std::string title = pattern("title", 2048), changed = pattern("changed", 2048);
    ASSERT_TRUE(fixtures::write_file(dir / deep + "x.dat", fixtures::make_dat({{1, 1, {{"title.tim", 1, 1, title}}}})));
    const std::string input = deep + "x.dat";
    ASSERT_GT(input.size(), 260u);

    const support::Run extracted = support::run_program(KORBEX, {input}, {dir.path()});
    EXPECT_EQ(extracted.status, 0) << extracted.err;
    EXPECT_EQ(extracted.out, "Table 1\\title.tim  [1\\1]\n");
    EXPECT_EQ(support::read_file(dir / deep + "x/Table 1/title.tim"), title);

    ASSERT_TRUE(fixtures::write_file(dir / deep + "x/Table 1/title.tim", changed));
    const support::Run packed = support::run_program(KORPACK, {input}, {dir.path()});
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(packed.err, "");
    EXPECT_TRUE(support::same_text(support::read_file(dir / deep + "x.new.dat"),
                                   fixtures::make_dat({{1, 1, {{"title.tim", 1, 1, changed}}}})));
}

}  // namespace
