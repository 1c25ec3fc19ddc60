// korbex end to end: the tree, the bytes, the progress lines, the messages and the status.
#include <cerrno>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using Tree = std::map<std::string, std::string>;
using fixtures::pattern;

// Runs korbex with the temporary folder as its working folder. Arguments can then be short
// relative names, and since the messages quote them as given, the expected text can be written out
// exactly without the folder's own path.
support::Run korbex(const support::TempDir& dir, std::vector<std::string> arguments) {
    return support::run_program(KORBEX, arguments, {dir.path()});
}

TEST(KorbexCli, ExtractsEveryTableAndFile) {
    support::TempDir dir;
    const std::string name24 = "ABCDEFGHIJKLMNOPQRSTUVWX";  // fills the field: no 0 byte
    // The lengths are whole sectors of 2048 bytes and match the sizes in the entries, so each
    // extracted file must equal its pattern with no zero padding at its end.
    const std::string a = pattern("a", 2 * 2048), b = pattern("b", 2048), c = pattern("c", 3 * 2048);
    const std::string again = pattern("again", 2048), other = pattern("other", 2048);
    // Each table gives its id, its base sector and its files; each file gives its name, start,
    // size in sectors and data. The first a.bin begins at sector 1 + 1 = 2, and the later one at
    // 20 + 1 = 21. The empty table 9 still has to get its folder.
    const std::string archive = fixtures::make_dat({
        {5, 1, {{"a.bin", 1, 2, a}, {name24, 3, 1, b}, {"empty", 0, 0, ""}}},
        {0xFFFFFFFF, 10, {{"c.bin", 1, 3, c}}},
        // Same id: the same folder; a later file of the same name replaces the earlier one.
        // Same start as the first table's a.bin, but counted from this table's base sector.
        {5, 20, {{"a.bin", 1, 1, again}, {"other", 2, 1, other}}},
        {9, 30, {}},
    });
    ASSERT_TRUE(support::make_dir(dir / "games"));
    ASSERT_TRUE(fixtures::write_file(dir / "games/data.dat", archive));
    support::make_read_only(dir / "games/data.dat");  // a read-only input is fine

    const support::Run run = korbex(dir, {"games/data.dat", "ignored", "also ignored"});

    EXPECT_EQ(run.status, 0);  // further arguments are ignored, with a word
    EXPECT_EQ(run.err, "korbex: \"ignored\", \"also ignored\": ignored, korbex takes one input at a time\n");
    // The counter restarts for each table and its total is that table's own entry count, so the
    // second table with id 5 begins again at [1\2]. The id is shown as a signed 32-bit number:
    // 0xFFFFFFFF reads as -1. An entry of size 0 gets its line too.
    EXPECT_EQ(run.out,
              "Table 5\\a.bin  [1\\3]\n"
              "Table 5\\" +
                  name24 +
                  "  [2\\3]\n"
                  "Table 5\\empty  [3\\3]\n"
                  "Table -1\\c.bin  [1\\1]\n"
                  "Table 5\\a.bin  [1\\2]\n"
                  "Table 5\\other  [2\\2]\n");
    // The output folder lies beside the archive, in games/, and not in the working folder. The
    // tree is compared whole, so the a.bin replaced within this run may leave no backup behind.
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), (Tree{
                                                                       {"games", "<dir>"},
                                                                       {"games/data.dat", archive},
                                                                       {"games/data", "<dir>"},
                                                                       {"games/data/Table 5", "<dir>"},
                                                                       {"games/data/Table 5/a.bin", again},
                                                                       {"games/data/Table 5/" + name24, b},
                                                                       {"games/data/Table 5/empty", ""},
                                                                       {"games/data/Table 5/other", other},
                                                                       {"games/data/Table -1", "<dir>"},
                                                                       {"games/data/Table -1/c.bin", c},
                                                                       {"games/data/Table 9", "<dir>"},
                                                                   })));
}

TEST(KorbexCli, ArchiveWithNoTableMakesOnlyItsFolder) {
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "e.dat", fixtures::make_dat({})));
    const support::Run run = korbex(dir, {"e.dat"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(support::read_tree(dir.path()).count("e"), 1u);
    // The two are e.dat and the folder e.
    EXPECT_EQ(support::read_tree(dir.path()).size(), 2u);
}

TEST(KorbexCli, SkipsUnsafeNamesAndExtractsTheRest) {
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "work"));
    ASSERT_TRUE(support::make_dir(dir / "sentinel"));
    // Absolute, but not the test folder's path, which may hold bytes that messages escape.
    const std::string absolute = "/tmp/quorvane-sentinel/x";
    const std::string good = pattern("good", 2048);
    std::vector<fixtures::DatFile> files;
    for (const std::string& name : {std::string("../x"), std::string("a/../../x"), absolute, std::string(".."),
                                    std::string("."), std::string("a/b"), std::string("a\\b")}) {
        // The name field holds 24 bytes. The longest name here, the absolute path, is 5 + 8 + 1 +
        // 8 + 2 = 24 bytes, so the cut takes nothing from it and every name reaches korbex as
        // listed.
        files.push_back({name.substr(0, 24), 1, 1, "bad"});
    }
    // Comes last, so it is extracted only if korbex goes on after every skipped entry. Its start
    // of 2 keeps its data clear of the sector the other entries share.
    files.push_back({"good", 2, 1, good});
    ASSERT_TRUE(fixtures::write_file(dir / "work/h.dat", fixtures::make_dat({{1, 1, files}})));

    const support::Run run = support::run_program(KORBEX, {"h.dat"}, {dir / "work"});

    // Status 1 means that the run went on to its end but had something to report; 2 is for a run
    // that could do nothing.
    EXPECT_EQ(run.status, 1);
    // Skipped entries print no progress line but still count, which is why the one file extracted
    // is number 8 of 8.
    EXPECT_EQ(run.out, "Table 1\\good  [8\\8]\n");
    const std::string cut_absolute = absolute.substr(0, 24);
    // Separators and directory names are refused for different reasons, and a backslash counts as
    // a separator on every system. In the last message it is doubled unless windows_file_names is
    // set, because messages escape it there.
    EXPECT_EQ(run.err,
              "korbex: \"h.dat\": Table 1, entry 1: unsafe name \"../x\" (holds a path separator), skipped\n"
              "korbex: \"h.dat\": Table 1, entry 2: unsafe name \"a/../../x\" (holds a path separator), skipped\n"
              "korbex: \"h.dat\": Table 1, entry 3: unsafe name \"" +
                  cut_absolute +
                  "\" (holds a path separator), skipped\n"
                  "korbex: \"h.dat\": Table 1, entry 4: unsafe name \"..\" (names a directory), skipped\n"
                  "korbex: \"h.dat\": Table 1, entry 5: unsafe name \".\" (names a directory), skipped\n"
                  "korbex: \"h.dat\": Table 1, entry 6: unsafe name \"a/b\" (holds a path separator), skipped\n"
                  "korbex: \"h.dat\": Table 1, entry 7: unsafe name \"" +
                  (support::windows_file_names ? "a\\b" : "a\\\\b") + "\" (holds a path separator), skipped\n");
    // An entry "../x" followed from h/Table 1 would land at h/x, so comparing the whole of work
    // shows any file written outside its table's folder.
    EXPECT_TRUE(
        support::same_tree(support::read_tree(dir / "work"), (Tree{{"h.dat", support::read_file(dir / "work/h.dat")},
                                                                   {"h", "<dir>"},
                                                                   {"h/Table 1", "<dir>"},
                                                                   {"h/Table 1/good", good}})));
    EXPECT_TRUE(support::read_tree(dir / "sentinel").empty());
}

TEST(KorbexCli, TruncatedArchiveEndsCleanlyWithZeroTails) {
    support::TempDir dir;
    // One full sector and 100 bytes of the next: 2148 bytes, for an entry that claims 3 sectors.
    const std::string data = pattern("data", 2048 + 100);
    std::string archive = fixtures::make_dat({{2, 1, {{"tail", 1, 3, data}, {"past", 9, 1, "x"}}}});
    // Ends 100 bytes into tail's second sector: the rest of tail, and all of past, are gone.
    archive.resize(2 * 2048 + data.size());
    ASSERT_TRUE(fixtures::write_file(dir / "t.dat", archive));
    // Ends inside the second entry, after its name and before its size.
    ASSERT_TRUE(fixtures::write_file(dir / "u.dat", archive.substr(0, 2048 + 48 + 30)));

    // The data that is missing is written as zeros, and said to be missing.
    support::Run run = korbex(dir, {"t.dat"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Table 2\\tail  [1\\2]\nTable 2\\past  [2\\2]\n");
    // tail claims 3 * 2048 = 6144 bytes and 2148 are there, which leaves 3996 as zeros. past would
    // begin at sector 1 + 9 = 10, beyond the end, so all its 2048 bytes are zeros. Both files are
    // still made at full size and keep their progress lines.
    EXPECT_EQ(run.err,
              "korbex: \"t.dat\": Table 2, entry 1: data cut off by the end of the input (3996 of 6144 bytes written "
              "as zeros)\n"
              "korbex: \"t.dat\": Table 2, entry 2: data cut off by the end of the input (2048 of 2048 bytes written "
              "as zeros)\n");
    EXPECT_EQ(support::read_file(dir / "t/Table 2/tail"), fixtures::sectors_of(data, 3));
    EXPECT_EQ(support::read_file(dir / "t/Table 2/past"), std::string(2048, '\0'));

    run = korbex(dir, {"u.dat"});
    EXPECT_EQ(run.status, 1);
    // u.dat ends 30 bytes into the second 48-byte entry. That entry still counts in the total of
    // 2, but has no size to go by, so it gets no progress line.
    EXPECT_EQ(run.out, "Table 2\\tail  [1\\2]\n");
    // Only the first entry is whole. Its data would begin at sector 2, byte 4096, and u.dat ends
    // at byte 2126, so all 6144 bytes are missing.
    EXPECT_EQ(run.err,
              "korbex: \"u.dat\": Table 2, entry 1: data cut off by the end of the input (6144 of 6144 bytes written "
              "as zeros)\n"
              "korbex: \"u.dat\": Table 2, entry 2: cut off by the end of the input, skipped\n");
    EXPECT_EQ(support::read_file(dir / "u/Table 2/tail"), std::string(3 * 2048, '\0'));
}

TEST(KorbexCli, TableFolderThatCannotBeMadeSkipsOnlyThatTable) {
    support::TempDir dir;
    const std::string one = pattern("one", 2048);
    ASSERT_TRUE(fixtures::write_file(
        dir / "b.dat", fixtures::make_dat({{4, 1, {{"lost", 1, 1, "z"}}}, {6, 4, {{"one", 1, 1, one}}}})));
    // The output folder exists beforehand, which korbex accepts; only the plain file at the place
    // of Table 4 stops that table.
    ASSERT_TRUE(support::make_dir(dir / "b"));
    ASSERT_TRUE(fixtures::write_file(dir / "b/Table 4", "in the way"));

    const support::Run run = korbex(dir, {"b.dat"});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Table 6\\one  [1\\1]\n");
    // One message for the folder stands for all its files: lost gets neither a message nor a
    // progress line of its own.
    EXPECT_EQ(run.err, "korbex: \"" + support::joined("b/Table 4") + "\": cannot create directory: " +
                           support::system_words(ENOTDIR) + "; its files are skipped\n");
    EXPECT_EQ(support::read_file(dir / "b/Table 4"), "in the way");
    EXPECT_EQ(support::read_file(dir / "b/Table 6/one"), one);
    EXPECT_EQ(support::read_tree(dir.path()).size(), 5u);  // b.dat, b, b/Table 4, b/Table 6, its file
}

TEST(KorbexCli, NothingCanBeDone) {
    const struct {
        const char* name;
        const char* argument;
        const char* base_holds;  // what is at "x", the folder of "x.dat": nothing, a "file", a "folder"
        std::string err;
    } cases[] = {
        {"missing input", "none.dat", nullptr, "korbex: \"none.dat\": " + support::system_words(ENOENT) + "\n"},
        {"input is a folder", "sub", nullptr, "korbex: \"sub\": is a folder; give the archive itself (a .dat file)\n"},
        // The folder korbex made, dropped on it again: the archive beside it is named.
        {"the archive's folder", "x", "folder", "korbex: \"x\": is a folder; give the archive \"x.dat\"\n"},
        {"no base name", "a.d", nullptr, "korbex: \"a.d\": path too short to name an output (fewer than four bytes)\n"},
        {"base name is a file", "x.dat", "file",
         "korbex: \"x\": cannot create directory: " + support::system_words(ENOTDIR) + "\n"},
    };
    // Each case has a fresh folder with the same sub, x.dat and a.d, so nothing one case leaves
    // can affect the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        ASSERT_TRUE(support::make_dir(dir / "sub"));
        const std::string archive = fixtures::make_dat({{1, 1, {{"f", 1, 1, "f"}}}});
        ASSERT_TRUE(fixtures::write_file(dir / "x.dat", archive));
        // Holds a valid archive, so the refusal can only come from its three-byte path.
        ASSERT_TRUE(fixtures::write_file(dir / "a.d", archive));
        // A std::string must not be built from a null pointer, so null becomes the empty string,
        // which matches neither branch below.
        const std::string base_holds = c.base_holds ? c.base_holds : "";
        if (base_holds == "folder") {
            ASSERT_TRUE(support::make_dir(dir / "x"));
        } else if (base_holds == "file") {
            ASSERT_TRUE(fixtures::write_file(dir / "x", "file"));
        }
        const Tree before = support::read_tree(dir.path());

        const support::Run run = korbex(dir, {c.argument});

        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        // A refused run must leave the folder as it found it, including whatever was already at
        // "x".
        EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), before));
    }
}

}  // namespace
