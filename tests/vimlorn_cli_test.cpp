// vimlorn end to end: the 144 files, 64-bit positions, names, and images that fall short.
#include <cerrno>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using Tree = std::map<std::string, std::string>;
using fixtures::HiddenFile;

// The lines and files that a sound image of these entries gives.
struct Expected {
    // Standard output word for word, one line for each entry in table order, even where two
    // entries share a name.
    std::string out;
    // Keyed by path from the working directory, with "<dir>" as the contents of a directory.
    Tree tree;
};

Expected expected_for(const std::vector<HiddenFile>& files) {
    Expected expected;
    expected.tree["ISO"] = "<dir>";
    for (const HiddenFile& file : files) {
        // The name field is 16 bytes long, so a longer name would be cut there.
        const std::string name = file.name.substr(0, 16);
        expected.out += "Extracting " + name + "\n";
        // The length follows the entry's sectors, not its data: LAST.BIN has 2 * 2048 + 7 = 4103
        // bytes in the image but comes out as 3 * 2048 = 6144.
        expected.tree["ISO/" + name] = fixtures::sectors_of(file.data, file.sectors);  // later ones replace
    }
    return expected;
}

TEST(VimlornCli, ExtractsAll144FilesIntoTheWorkingDirectory) {
    // Sector 2097152 starts at 2097152 * 2048 bytes, which is 4 GiB, so the image is longer than
    // that. It is written as a sparse file, and the test is skipped where such files are not
    // supported.
    SKIP_UNLESS_SUPPORTED(huge_files);
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "disc"));
    ASSERT_TRUE(support::make_dir(dir / "run"));
    std::vector<HiddenFile> files = fixtures::numbered_hidden_files();
    files[0].sectors = 0;  // an empty file
    // Cleared along with the sector count, so that the image and the expected file are made from
    // the same empty entry.
    files[0].data.clear();
    files[7].name = "SIXTEEN_BYTES.AB";                                       // fills the field: no 0 byte
    files[9].name = files[8].name;                                            // the later one's data wins
    // Kept in 32 bits, the position 2097157 * 2048 would wrap round to 10240, which is sector 5.
    files[10] = {"FAR.BIN", 2097152 + 5, 2, fixtures::pattern("far", 4096)};  // past 4 GiB
    files[11] = {"NEXT.BIN", 1000, 1, fixtures::pattern("next", 2048)};       // not moved by it
    // The image ends 7 bytes into LAST.BIN's last sector: stored without padding, which
    // is no fault; the rest of that sector is zeros.
    files[143] = {"LAST.BIN", 2097152 + 10, 3, fixtures::pattern("last", 2 * 2048 + 7)};
    std::vector<fixtures::Patch> patches = fixtures::image_patches(files);
    ASSERT_TRUE(fixtures::write_sparse_file(dir / "disc/game.iso", patches));

    // The image is named from another folder, which shows that ISO is made in the working
    // directory and not next to the image.
    const support::Run run = support::run_program(VIMLORN, {"../disc/game.iso"}, {dir / "run"});

    const Expected expected = expected_for(files);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, expected.out);
    EXPECT_TRUE(support::same_tree(support::read_tree(dir / "run"), expected.tree));
    EXPECT_EQ(support::list_tree(dir / "disc"), std::vector<std::string>{"game.iso"});  // nothing beside it
}

TEST(VimlornCli, SkipsUnsafeNamesAndExtractsTheRest) {
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "work"));
    ASSERT_TRUE(support::make_dir(dir / "sentinel"));
    ASSERT_TRUE(fixtures::write_file(dir / "sentinel/x", "keep"));
    std::vector<HiddenFile> files = fixtures::numbered_hidden_files();
    const std::vector<std::string> unsafe = {"../sentinel/x", "a/../../x", "/tmp/sentinel/x", "..", ".", "",
                                             "a/b",           "a\\b"};
    std::string err;
    for (std::size_t i = 0; i < unsafe.size(); ++i) {
        // Entry 0 keeps its sound name, so there are files to extract both before and after the
        // unsafe ones.
        files[i + 1].name = unsafe[i];
        // The order matters: the last branch takes whatever is neither empty nor a dot name, which
        // holds only while each other name listed above has a separator. A name refused for
        // another reason needs its own branch.
        const char* why = unsafe[i].empty()                       ? "empty name"
                          : unsafe[i] == "." || unsafe[i] == ".." ? "names a directory"
                                                                  : "holds a path separator";
        // A backslash is escaped where a name may hold one; on Windows it shows as it is.
        std::string shown;
        for (const char c : unsafe[i]) {
            shown += c == '\\' && !support::windows_file_names ? std::string("\\\\") : std::string(1, c);
        }
        // Messages count entries from 1 and the unsafe names start at files[1], so unsafe[0] is
        // entry 2.
        err += "vimlorn: \"disc.iso\": entry " + std::to_string(i + 2) + ": unsafe name \"" + shown + "\" (" + why +
               "), skipped\n";
    }
    ASSERT_TRUE(fixtures::write_file(dir / "work/disc.iso", fixtures::flatten(fixtures::image_patches(files))));

    const support::Run run = support::run_program(VIMLORN, {"disc.iso"}, {dir / "work"});

    std::vector<HiddenFile> sound = files;
    // Removes the range from 1 up to but not including 9, the eight unsafe entries, and leaves 144
    // - 8 = 136.
    sound.erase(sound.begin() + 1, sound.begin() + 1 + static_cast<long>(unsafe.size()));
    Expected expected = expected_for(sound);
    // The image lies in the working directory here, so read_tree finds it as well.
    expected.tree["disc.iso"] = support::read_file(dir / "work/disc.iso");
    // Status 1 means that something was skipped but the rest was done; the cases below, where
    // nothing can be done, give 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, expected.out);
    EXPECT_TRUE(support::same_tree(support::read_tree(dir / "work"), expected.tree));
    EXPECT_TRUE(support::same_tree(support::read_tree(dir / "sentinel"), (Tree{{"x", "keep"}})));
}

TEST(VimlornCli, NothingCanBeDone) {
    const std::string image = fixtures::flatten(fixtures::image_patches(fixtures::numbered_hidden_files()));
    const struct {
        const char* name;
        // The first case cuts the image to 1194495 bytes, one less than the table needs, to test
        // the limit at its edge.
        std::string bytes;  // of disc.iso
        bool iso_is_a_file;
        std::string err;
    } cases[] = {
        {"image too short for the table", image.substr(0, 1194495), false,
         "vimlorn: \"disc.iso\": too short to hold the hidden file table (1194496 bytes needed)\n"},
        {"ISO is a file", image, true,
         "vimlorn: \"ISO\": cannot create directory: " + support::system_words(ENOTDIR) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that the count of files below is not thrown off by the
        // case before.
        support::TempDir dir;
        ASSERT_TRUE(fixtures::write_file(dir / "disc.iso", c.bytes));
        if (c.iso_is_a_file) {
            ASSERT_TRUE(fixtures::write_file(dir / "ISO", "in the way"));
        }

        const support::Run run = support::run_program(VIMLORN, {"disc.iso"}, {dir.path()});

        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        // Only what the test itself wrote may be there: an image that is too short must not leave
        // an empty ISO folder behind.
        EXPECT_EQ(support::read_tree(dir.path()).size(), c.iso_is_a_file ? 2u : 1u);
    }
    // An image that does not exist is reported in the system's own words, and again no ISO folder
    // is made.
    support::TempDir dir;
    const support::Run run = support::run_program(VIMLORN, {"none.iso"}, {dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "vimlorn: \"none.iso\": " + support::system_words(ENOENT) + "\n");
    EXPECT_TRUE(support::read_tree(dir.path()).empty());
}

}  // namespace
