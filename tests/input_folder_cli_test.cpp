// A folder given where a tool takes a file (the folder korbex made, dropped on korpack) is
// refused with what to give instead, and nothing is touched.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

// Each row lays out a temporary folder, names the tool to run on it and fixes the end of the
// message expected. One parameterized test takes every row through the same steps: build the tree,
// record it, run the tool, then compare status, output and tree.
struct FolderCase {
    // Ends up in the test's name, so it must be unique and hold only letters, digits and
    // underscores; the part before the first underscore must be the tool's name as its messages
    // give it.
    const char* name;
    const char* program;
    const char* folder;
    const char* beside;  // a file made beside the folder, or null
    const char* why;
};

// GoogleTest finds this by argument-dependent lookup; without it, a failure would print the
// struct's raw bytes.
void PrintTo(const FolderCase& c, std::ostream* out) { *out << c.name; }

class InputFolderCli : public testing::TestWithParam<FolderCase> {};

TEST_P(InputFolderCli, NamesWhatToGive) {
    const FolderCase& c = GetParam();
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / c.folder));
    ASSERT_TRUE(fixtures::write_file(dir / (std::string(c.folder) + "/kept"), "a file of the user's"));
    if (c.beside) {
        ASSERT_TRUE(fixtures::write_file(dir / c.beside, "some bytes"));
    }
    // Recorded after the setup, so that any later difference comes from the tool.
    const auto before = support::read_tree(dir.path());

    const support::Run run = support::run_program(c.program, {c.folder}, {dir.path()});

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // For "korpack_a_folder" this expects: korpack: "mods": is a folder; give the archive itself
    // (a .dat file).
    EXPECT_EQ(run.err, std::string(c.name).substr(0, std::string(c.name).find('_')) + ": \"" + c.folder +
                           "\": is a folder; " + c.why + "\n");
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), before));
}

INSTANTIATE_TEST_SUITE_P(
    Tools, InputFolderCli,
    testing::Values(
        FolderCase{"korpack_the_archives_folder", KORPACK, "game", "game.dat", "give the archive \"game.dat\""},
        FolderCase{"korbex_the_archives_folder", KORBEX, "game", "game.dat", "give the archive \"game.dat\""},
        FolderCase{"korpack_a_folder", KORPACK, "mods", nullptr, "give the archive itself (a .dat file)"},
        FolderCase{"vimpack_the_hidden_files", VIMPACK, "ISO", nullptr, "give the disc image itself"},
        FolderCase{"vimlorn_the_hidden_files", VIMLORN, "ISO", nullptr, "give the disc image itself"},
        FolderCase{"bindump_a_folder", BINDUMP, "event", "event.bin", "give the script \"event.bin\""},
        FolderCase{"bininsert_a_folder", BININSERT, "text", nullptr, "give the script itself (a .bin file)"},
        FolderCase{"ctdinsert_a_folder", CTDINSERT, "talk", "talk.ctd", "give the script \"talk.ctd\""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
