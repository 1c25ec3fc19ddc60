// The whole way back, through the built programs: from the disc image to a changed archive
// and a changed script, and back into the image, where the same tools find the change.
#include <filesystem>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using fixtures::pattern;
using fixtures::sectors_of;

// Over what is there: removed first, as some standard libraries refuse to overwrite on
// Windows.
void copy(const std::string& from, const std::string& to) {
    std::filesystem::remove(std::filesystem::u8path(to));
    std::filesystem::copy_file(std::filesystem::u8path(from), std::filesystem::u8path(to));
}

void run(const char* program, const std::vector<std::string>& arguments, const std::string& in) {
    const support::Run done = support::run_program(program, arguments, {in});
    ASSERT_EQ(done.status, 0) << program << ": " << done.err;
}

// GAME.DAT and EVENT.BIN among the numbered hidden files, far enough from the others to grow.
TEST(RoundTripCli, ImageToArchiveAndScriptAndBack) {
    const std::string archive =
        fixtures::make_dat({{1, 1, {{"title", 1, 2, pattern("title", 4096)}, {"menu", 3, 1, pattern("menu", 2048)}}}});
    const std::vector<fixtures::Block> blocks = {{"Hello", "World"}, {"Bye"}};
    const std::string script = fixtures::make_bin(blocks);
    std::vector<fixtures::HiddenFile> files = fixtures::numbered_hidden_files();
    const auto sectors = [](const std::string& bytes) {
        return static_cast<std::uint32_t>((bytes.size() + 2047) / 2048);
    };
    files[12] = {"GAME.DAT", 1000, sectors(archive), archive};
    files[13] = {"EVENT.BIN", 1100, sectors(script), script};
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "work"));
    ASSERT_TRUE(support::make_dir(dir / "again"));
    ASSERT_TRUE(fixtures::write_file(dir / "work/disc.iso", fixtures::flatten(fixtures::image_patches(files))));
    const std::string work = dir / "work";

    run(VIMLORN, {"disc.iso"}, work);
    const std::map<std::string, std::string> unpacked = support::read_tree(dir / "work/ISO");
    // A modder's change: a larger title, so the archive grows and GAME.DAT moves.
    copy(dir / "work/ISO/GAME.DAT", dir / "work/game.dat");
    run(KORBEX, {"game.dat"}, work);
    ASSERT_TRUE(fixtures::write_file(dir / "work/game/Table 1/title", pattern("new title", 5000)));
    run(KORPACK, {"game.dat"}, work);
    copy(dir / "work/game.new.dat", dir / "work/ISO/GAME.DAT");
    // A translator's: a longer string.
    copy(dir / "work/ISO/EVENT.BIN", dir / "work/event.bin");
    run(BINDUMP, {"event.bin"}, work);
    const std::vector<fixtures::Block> translated = {{"Hello", "Wide world of words"}, {"Bye"}};
    ASSERT_EQ(support::read_file(dir / "work/event.txt"), fixtures::dump_of(blocks));
    ASSERT_TRUE(fixtures::write_file(dir / "work/event.txt", fixtures::dump_of(translated)));
    run(BININSERT, {"event.bin"}, work);
    copy(dir / "work/event.new.bin", dir / "work/ISO/EVENT.BIN");

    const support::Run packed = support::run_program(VIMPACK, {"disc.iso"}, {work});
    EXPECT_EQ(packed.status, 0);
    EXPECT_EQ(packed.err, "");
    // Both grew: the archive by its title, the script by the string bininsert moved past
    // its end (the end of its last sector, as vimlorn wrote it).
    const std::string new_archive = support::read_file(dir / "work/game.new.dat");
    const std::string new_script = support::read_file(dir / "work/event.new.bin");
    const std::uint32_t archive_sectors = sectors(new_archive), script_sectors = sectors(new_script);
    ASSERT_EQ(script_sectors, 2u);
    EXPECT_EQ(packed.out, "Files from \"ISO\"\nGAME.DAT  moved to sector 1101, " + std::to_string(archive_sectors) +
                              " sectors\nEVENT.BIN  moved to sector " + std::to_string(1101 + archive_sectors) +
                              ", 2 sectors\n2 files changed: 0 in place, 2 moved; the image grew by " +
                              std::to_string(archive_sectors + 2) + " sectors\n");

    // Elsewhere, the same tools on the new image give back the changes, and nothing else.
    const std::string again = dir / "again";
    run(VIMLORN, {"../work/disc.new.iso"}, again);
    std::map<std::string, std::string> expected = unpacked;
    expected["GAME.DAT"] = new_archive;
    expected["EVENT.BIN"] = sectors_of(new_script, 2);
    EXPECT_TRUE(support::same_tree(support::read_tree(dir / "again/ISO"), expected));
    copy(dir / "again/ISO/GAME.DAT", dir / "again/game.dat");
    run(KORBEX, {"game.dat"}, again);
    std::map<std::string, std::string> modded = support::read_tree(dir / "work/game");
    modded["Table 1/title"] = sectors_of(modded["Table 1/title"], 3);  // whole sectors, as packed
    EXPECT_TRUE(support::same_tree(support::read_tree(dir / "again/game"), modded));
    copy(dir / "again/ISO/EVENT.BIN", dir / "again/event.bin");
    run(BINDUMP, {"event.bin"}, again);
    EXPECT_EQ(support::read_file(dir / "again/event.txt"), fixtures::dump_of(translated));
}

}  // namespace
