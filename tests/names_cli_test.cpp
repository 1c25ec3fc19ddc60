// Names through the real programs on each system: input paths in any script, and names
// from an input made into file names by the system's rule (on Windows: devices, reserved
// characters, trailing dots and spaces, and names that are not UTF-8 refused).
#include <algorithm>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using Tree = std::map<std::string, std::string>;
using fixtures::pattern;

// Paths with letters from outside any single ANSI code page reach the tools whole.
TEST(NamesCli, InputPathsInAnyScriptWork) {
    support::TempDir dir;
    const std::string folder =
        "donn\xc3\xa9"
        "es \xce\xa9";  // "données Ω" in UTF-8
    ASSERT_TRUE(support::make_dir(dir / folder));
    const std::string file = pattern("a", 2048);
    const std::string archive = fixtures::make_dat({{1, 1, {{"a", 1, 1, file}}}});
    const std::string script = fixtures::make_bin({{"hello"}});
    ASSERT_TRUE(fixtures::write_file(dir / (folder + "/\xe6\x97\xa5\xe6\x9c\xac.dat"), archive));  // "日本"
    ASSERT_TRUE(fixtures::write_file(dir / (folder + "/sc\xc3\xa8ne.bin"), script));               // "scène"

    const support::Run korbex = support::run_program(KORBEX, {folder + "/\xe6\x97\xa5\xe6\x9c\xac.dat"}, {dir.path()});
    const support::Run bindump = support::run_program(BINDUMP, {folder + "/sc\xc3\xa8ne.bin"}, {dir.path()});

    EXPECT_EQ(korbex.status, 0) << korbex.err;
    EXPECT_EQ(korbex.out, "Table 1\\a  [1\\1]\n");
    EXPECT_EQ(bindump.status, 0) << bindump.err;
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()),
                                   (Tree{{folder, "<dir>"},
                                         {folder + "/\xe6\x97\xa5\xe6\x9c\xac.dat", archive},
                                         {folder + "/\xe6\x97\xa5\xe6\x9c\xac", "<dir>"},
                                         {folder + "/\xe6\x97\xa5\xe6\x9c\xac/Table 1", "<dir>"},
                                         {folder + "/\xe6\x97\xa5\xe6\x9c\xac/Table 1/a", file},
                                         {folder + "/sc\xc3\xa8ne.bin", script},
                                         {folder + "/sc\xc3\xa8ne.txt", fixtures::dump_of({{"hello"}})}})));
}

// A name from the archive, its progress line where it is written, and the message where
// Windows refuses it (null: written on every system).
struct NameCase {
    const char* name;
    const char* line;
    const char* refused_on_windows;
};

TEST(NamesCli, NamesFromTheInputFollowTheSystemsRule) {
    const NameCase cases[] = {
        {"NUL", "Table 1\\NUL  [1\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 1: unsafe name \"NUL\" (is a device name on Windows), skipped\n"},
        {"con.txt", "Table 1\\con.txt  [2\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 2: unsafe name \"con.txt\" (is a device name on Windows), skipped\n"},
        {"Com1.log", "Table 1\\Com1.log  [3\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 3: unsafe name \"Com1.log\" (is a device name on Windows), skipped\n"},
        {"a:b", "Table 1\\a:b  [4\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 4: unsafe name \"a:b\" (holds one of <>:\"|?*, which Windows refuses), "
         "skipped\n"},
        {"what?", "Table 1\\what?  [5\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 5: unsafe name \"what?\" (holds one of <>:\"|?*, which Windows refuses), "
         "skipped\n"},
        // "日?": shown as it is
        {"\xe6\x97\xa5?", "Table 1\\\xe6\x97\xa5?  [6\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 6: unsafe name \"\xe6\x97\xa5?\" (holds one of <>:\"|?*, which Windows "
         "refuses), skipped\n"},
        {"x.", "Table 1\\x.  [7\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 7: unsafe name \"x.\" (ends in a dot or a space, which Windows drops), "
         "skipped\n"},
        {"y ", "Table 1\\y   [8\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 8: unsafe name \"y \" (ends in a dot or a space, which Windows drops), "
         "skipped\n"},
        {"tab\there", "Table 1\\tab\there  [9\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 9: unsafe name \"tab\\x09here\" (holds a control byte, which Windows "
         "refuses), skipped\n"},
        {"caf\xe9", "Table 1\\caf\xe9  [10\\12]\n",
         "korbex: \"n.dat\": Table 1, entry 10: unsafe name \"caf\\xe9\" (is not valid UTF-8, which names must be on "
         "Windows), skipped\n"},
        {"caf\xc3\xa9", "Table 1\\caf\xc3\xa9  [11\\12]\n", nullptr},
        {"NULL.txt", "Table 1\\NULL.txt  [12\\12]\n", nullptr},
    };
    support::TempDir dir;
    std::vector<fixtures::DatFile> files;
    for (std::uint32_t i = 0; i < std::size(cases); ++i) {
        files.push_back({cases[i].name, 1 + i, 1, pattern(cases[i].name, 2048)});
    }
    const std::string archive = fixtures::make_dat({{1, 1, files}});
    ASSERT_TRUE(fixtures::write_file(dir / "n.dat", archive));

    const support::Run run = support::run_program(KORBEX, {"n.dat"}, {dir.path()});

    std::string out, err;
    Tree tree{{"n.dat", archive}, {"n", "<dir>"}, {"n/Table 1", "<dir>"}};
    for (const NameCase& c : cases) {
        if (support::windows_file_names && c.refused_on_windows) {
            err += c.refused_on_windows;
            continue;
        }
        out += c.line;  // the progress lines keep the name's bytes
        tree[std::string("n/Table 1/") + c.name] = pattern(c.name, 2048);
    }
    EXPECT_EQ(run.status, err.empty() ? 0 : 1);
    EXPECT_EQ(run.out, out);
    EXPECT_EQ(run.err, err);
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), tree));
}

// A name with a line end must not forge a line of the packers' reports, nor one with an
// escape reach the terminal raw: their lines show names as the listing does. (Windows
// refuses such names: they are never extracted, so never packed.)
TEST(NamesCli, PackersEscapeNamesInTheirLines) {
    if (support::windows_file_names) GTEST_SKIP() << "Windows refuses control bytes in names";
    const char* const line_end = "A\nB  in place";
    const char* const escape = "\x1b]0;T\x07";
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(
        dir / "game.dat",
        fixtures::make_dat({{1, 1, {{line_end, 1, 1, pattern("a", 2048)}, {escape, 2, 1, pattern("b", 2048)}}}})));
    std::vector<fixtures::HiddenFile> hidden = fixtures::numbered_hidden_files();
    hidden[1].name = line_end;  // one sector at 602
    hidden[4].name = escape;    // one sector at 608
    ASSERT_TRUE(fixtures::write_file(dir / "disc.iso", fixtures::flatten(fixtures::image_patches(hidden))));
    ASSERT_EQ(support::run_program(KORBEX, {"game.dat"}, {dir.path()}).status, 0);
    ASSERT_EQ(support::run_program(VIMLORN, {"disc.iso"}, {dir.path()}).status, 0);
    for (const std::string folder : {"game/Table 1/", "ISO/"}) {
        ASSERT_TRUE(fixtures::write_file(dir / (folder + line_end), pattern("new a", 2048)));
        ASSERT_TRUE(fixtures::write_file(dir / (folder + escape), pattern("new b", 2048)));
    }
    const support::Run korpack = support::run_program(KORPACK, {"game.dat"}, {dir.path()});
    const support::Run vimpack = support::run_program(VIMPACK, {"disc.iso"}, {dir.path()});

    // The names as --list shows them.
    EXPECT_EQ(korpack.status, 0) << korpack.err;
    EXPECT_EQ(korpack.out,
              "Table 1\\A\\x0aB  in place  in place, 1 sector\n"
              "Table 1\\\\x1b]0;T\\x07  in place, 1 sector\n"
              "2 files changed: 2 in place, 0 moved; the archive grew by 0 sectors\n");
    EXPECT_EQ(vimpack.status, 0) << vimpack.err;
    EXPECT_EQ(vimpack.out,
              "Files from \"ISO\"\n"
              "A\\x0aB  in place  in place, 1 sector\n"
              "\\x1b]0;T\\x07  in place, 1 sector\n"
              "2 files changed: 2 in place, 0 moved; the image grew by 0 sectors\n");
}

// Names that differ only in case are one file on Windows, where the later replaces the
// earlier as a file of the same name does everywhere.
TEST(NamesCli, NamesDifferingInCase) {
    support::TempDir dir;
    const std::string upper = pattern("upper", 2048), lower = pattern("lower", 2048);
    const std::string archive = fixtures::make_dat({{1, 1, {{"Case.BIN", 1, 1, upper}, {"case.bin", 2, 1, lower}}}});
    ASSERT_TRUE(fixtures::write_file(dir / "c.dat", archive));

    const support::Run run = support::run_program(KORBEX, {"c.dat"}, {dir.path()});

    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Table 1\\Case.BIN  [1\\2]\nTable 1\\case.bin  [2\\2]\n");
    Tree tree{{"c.dat", archive}, {"c", "<dir>"}, {"c/Table 1", "<dir>"}, {"c/Table 1/case.bin", lower}};
    if (!support::windows_file_names) tree["c/Table 1/Case.BIN"] = upper;
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), tree));
}

}  // namespace

// One family's round trip of two entries whose names differ only in case.
struct CaseTrip {
    const char* input;
    std::string bytes;
    const char* extractor;
    const char* packer;
    std::string folder;  // where the files go, with "/"
    std::string lines;   // the extractor's progress lines: one an entry, on every system
    // How the packer names the later entry in its report, and its file's data.
    std::string packed_name;
    std::uint64_t later_at;
    std::string namesake_note;  // on Windows, where the names are one
    std::string report_start;   // before the packer's placed lines
    std::string grown;          // the summary's end
};

std::vector<CaseTrip> case_trips() {
    const std::string upper = pattern("upper", 2048), lower = pattern("lower", 2048);
    std::vector<fixtures::HiddenFile> hidden = fixtures::numbered_hidden_files();
    hidden[1].name = "TITLE.TIM";  // entry 2, one sector at 602
    hidden[4].name = "title.tim";  // entry 5, one sector at 608
    hidden[1].data = upper;
    hidden[4].data = lower;
    std::string image_lines;
    for (const fixtures::HiddenFile& file : hidden) image_lines += "Extracting " + file.name + "\n";
    return {
        {"game.dat", fixtures::make_dat({{1, 1, {{"TITLE.TIM", 1, 1, upper}, {"title.tim", 2, 1, lower}}}}), KORBEX,
         KORPACK, "game/Table 1", "Table 1\\TITLE.TIM  [1\\2]\nTable 1\\title.tim  [2\\2]\n", "Table 1\\title.tim",
         3 * 2048,
         "korpack: \"game.dat\": 1 entry keeps its data: a later entry of the same folder and name takes the file "
         "(the first: Table 1, entry 1)\n",
         "", "the archive grew by 0 sectors\n"},
        {"disc.iso", fixtures::flatten(fixtures::image_patches(hidden)), VIMLORN, VIMPACK, "ISO", image_lines,
         "title.tim", 608 * 2048,
         "vimpack: \"disc.iso\": 1 entry keeps its data: a later entry of the same name takes the file (the first: "
         "entry 2)\n",
         "Files from \"ISO\"\n", "the image grew by 0 sectors\n"},
    };
}

// On Windows the names are one file: the extractor writes the later entry alone, an
// untouched folder packs to the same bytes, and the file changed goes into that entry.
// Elsewhere they are two files, each its entry's.
TEST(NamesCli, NamesDifferingInCaseRepackAsExtracted) {
    const bool one_file = support::windows_file_names;
    for (const CaseTrip& c : case_trips()) {
        SCOPED_TRACE(c.input);
        support::TempDir dir;
        ASSERT_TRUE(fixtures::write_file(dir / c.input, c.bytes));

        const support::Run extracted = support::run_program(c.extractor, {c.input}, {dir.path()});
        EXPECT_EQ(extracted.status, 0) << extracted.err;
        EXPECT_EQ(extracted.out, c.lines);
        const std::vector<std::string> files = support::list_tree(dir / c.folder);
        EXPECT_EQ(std::count(files.begin(), files.end(), "TITLE.TIM"), one_file ? 0 : 1);
        EXPECT_EQ(support::read_file(dir / (c.folder + "/title.tim")), pattern("lower", 2048));

        const support::Run untouched = support::run_program(c.packer, {c.input, "same"}, {dir.path()});
        EXPECT_EQ(untouched.status, 0) << untouched.err;
        EXPECT_EQ(untouched.out, c.report_start + "0 files changed: 0 in place, 0 moved; " + c.grown);
        EXPECT_EQ(untouched.err, one_file ? c.namesake_note : "");
        EXPECT_TRUE(support::same_text(support::read_file(dir / "same"), c.bytes));

        const std::string changed = pattern("changed", 2048);
        ASSERT_TRUE(fixtures::write_file(dir / (c.folder + "/title.tim"), changed));
        const support::Run packed = support::run_program(c.packer, {c.input, "packed"}, {dir.path()});
        EXPECT_EQ(packed.status, 0) << packed.err;
        EXPECT_EQ(packed.out, c.report_start + c.packed_name +
                                  "  in place, 1 sector\n1 file changed: 1 in place, 0 moved; " + c.grown);
        EXPECT_EQ(packed.err, one_file ? c.namesake_note : "");
        std::string expected = c.bytes;
        expected.replace(c.later_at, changed.size(), changed);
        EXPECT_TRUE(support::same_text(support::read_file(dir / "packed"), expected));
    }
}
