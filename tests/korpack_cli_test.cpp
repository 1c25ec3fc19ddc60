// korpack end to end, with korbex: an untouched folder packs to the same bytes, and
// korbex on a packed archive gives back exactly the edited folder.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "check_run.hpp"
#include "fixtures.hpp"
#include "process.hpp"

namespace {

using Tree = std::map<std::string, std::string>;
using fixtures::pattern;
using fixtures::sectors_of;

// Table 1 at sector 1: title (2 sectors), menu (1), wide (2) and inner (1, wide's second
// sector). Table 5 twice, at sectors 10 and 20, each with a "map": the second is the one
// the folder holds. Table 9 at 30 is empty.
std::string game_archive() {
    return fixtures::make_dat({
        {1,
         1,
         {{"title", 1, 2, pattern("title", 4096)},
          {"menu", 3, 1, pattern("menu", 2048)},
          {"wide", 4, 2, pattern("wide", 4096)},
          {"inner", 5, 1, ""}}},
        {5, 10, {{"map", 1, 1, pattern("early map", 2048)}}},
        {5, 20, {{"map", 1, 1, pattern("map", 2048)}, {"../x", 2, 1, "unsafe"}}},
        {9, 30, {}},
    });
}

// game.dat, unpacked by korbex into game/.
class KorpackCli : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::write_file(dir_ / "game.dat", game_archive()));
        const support::Run run = support::run_program(KORBEX, {"game.dat"}, {dir_.path()});
        ASSERT_EQ(run.status, 1) << run.err;  // the unsafe name
        folder_ = support::read_tree(dir_ / "game");
    }
    support::Run korpack(const std::vector<std::string>& arguments, std::uint64_t file_size_limit = 0) {
        return support::run_program(KORPACK, arguments, {dir_.path(), file_size_limit});
    }
    // What korbex extracts from `archive`, in a folder of its own.
    Tree unpacked(const std::string& archive) {
        support::TempDir other;
        EXPECT_TRUE(fixtures::write_file(other / "game.dat", support::read_file(archive)));
        support::run_program(KORBEX, {"game.dat"}, {other.path()});
        return support::read_tree(other / "game");
    }
    support::TempDir dir_;
    Tree folder_;
};

TEST_F(KorpackCli, UntouchedFolderGivesTheSameBytes) {
    const support::Run run = korpack({"game.dat"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "0 files changed: 0 in place, 0 moved; the archive grew by 0 sectors\n");
    EXPECT_EQ(run.err,
              "korpack: \"game.dat\": 1 entry keeps its data: a later entry of the same folder and name takes the "
              "file (the first: Table 5, entry 1)\n");
    EXPECT_TRUE(support::same_text(support::read_file(dir_ / "game.new.dat"), game_archive()));
    EXPECT_EQ(support::list_tree(dir_.path()).size(), folder_.size() + 3);  // no temporary file left
}

struct Edit {
    const char* name;
    std::function<void(const support::TempDir&)> change;
    std::string out;  // before the summary
    std::string summary;
    std::string err;  // after the namesake note
    int status;
    Tree edited;  // what korbex gives back where it differs from the folder korbex made
};

void PrintTo(const Edit& c, std::ostream* out) { *out << c.name; }

void write(const support::TempDir& dir, const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(fixtures::write_file(dir / ("game/" + path), bytes));
}

// `path` made a hard link to a file `outside` the folder holding `bytes`.
void hard_link(const support::TempDir& dir, const std::string& outside, const std::string& bytes,
               const std::string& path) {
    ASSERT_TRUE(fixtures::write_file(dir / outside, bytes));
    std::filesystem::remove(std::filesystem::u8path(dir / path));
    std::filesystem::create_hard_link(std::filesystem::u8path(dir / outside), std::filesystem::u8path(dir / path));
    ASSERT_EQ(support::link_count(dir / path), 2u);
}

class KorpackEdit : public KorpackCli, public testing::WithParamInterface<Edit> {};

TEST_P(KorpackEdit, KorbexGivesBackTheEditedFolder) {
    const Edit& c = GetParam();
    c.change(dir_);
    const support::Run run = korpack({"game.dat"});
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out + c.summary + "\n");
    EXPECT_EQ(run.err,
              "korpack: \"game.dat\": 1 entry keeps its data: a later entry of the same folder and name takes the "
              "file (the first: Table 5, entry 1)\n" +
                  c.err);
    Tree expected = folder_;
    for (const auto& [path, bytes] : c.edited) expected[path] = bytes;
    EXPECT_TRUE(support::same_tree(unpacked(dir_ / "game.new.dat"), expected));
    EXPECT_EQ(support::read_file(dir_ / "game.dat"), game_archive());
}

const std::string small = pattern("new title", 100), larger = pattern("new menu", 2049), wide = pattern("w", 10);

INSTANTIATE_TEST_SUITE_P(
    Cases, KorpackEdit,
    testing::Values(
        Edit{"smaller",
             [](const auto& d) { write(d, "Table 1/title", small); },
             "Table 1\\title  in place, 1 sector\n",
             "1 file changed: 1 in place, 0 moved; the archive grew by 0 sectors",
             "",
             0,
             {{"Table 1/title", sectors_of(small, 1)}}},
        Edit{"same_size",
             [](const auto& d) { write(d, "Table 1/menu", pattern("m", 2048)); },
             "Table 1\\menu  in place, 1 sector\n",
             "1 file changed: 1 in place, 0 moved; the archive grew by 0 sectors",
             "",
             0,
             {{"Table 1/menu", pattern("m", 2048)}}},
        // The archive ends with sector 31 (Table 9's closing entry).
        Edit{"larger",
             [](const auto& d) { write(d, "Table 1/menu", larger); },
             "Table 1\\menu  moved to sector 31, 2 sectors\n",
             "1 file changed: 0 in place, 1 moved; the archive grew by 2 sectors",
             "",
             0,
             {{"Table 1/menu", sectors_of(larger, 2)}}},
        Edit{"shared_sectors",
             [](const auto& d) { write(d, "Table 1/wide", wide); },
             "Table 1\\wide  moved to sector 31, 1 sector\n",
             "1 file changed: 0 in place, 1 moved; the archive grew by 1 sector",
             "",
             0,
             {{"Table 1/wide", sectors_of(wide, 1)}}},
        Edit{"namesake",
             [](const auto& d) { write(d, "Table 5/map", "new map"); },
             "Table 5\\map  in place, 1 sector\n",
             "1 file changed: 1 in place, 0 moved; the archive grew by 0 sectors",
             "",
             0,
             {{"Table 5/map", sectors_of("new map", 1)}}},
        Edit{"missing_file",
             [](const auto& d) { std::filesystem::remove(d / "game/Table 1/menu"); },
             "",
             "0 files changed: 0 in place, 0 moved; the archive grew by 0 sectors",
             "",
             0,
             {}},
        Edit{"extra_file_and_folder",
             [](const auto& d) {
                 write(d, "Table 1/new", "x");
                 ASSERT_TRUE(support::make_dir(d / "game/Table 2"));
             },
             "",
             "0 files changed: 0 in place, 0 moved; the archive grew by 0 sectors",
             "korpack: \"" + support::joined("game/Table 1/new") +
                 "\": no entry of the archive has this name; not added\n"
                 "korpack: \"" +
                 support::joined("game/Table 2") + "\": no table of the archive has this folder; not added\n",
             1,
             {}},
        // Backups, as korbex and editors make them, are never inputs and never reported.
        Edit{"backups_passed_over",
             [](const auto& d) {
                 write(d, "Table 1/title~", small);
                 write(d, "Table 1/notes~", "mine");
                 write(d, "list~", "mine");
             },
             "",
             "0 files changed: 0 in place, 0 moved; the archive grew by 0 sectors",
             "",
             0,
             {}},
        // A snapshot made with cp -al: a file with another name, and its entry's bytes.
        Edit{"unchanged_hard_link",
             [](const auto& d) { hard_link(d, "snapshot", pattern("menu", 2048), "game/Table 1/menu"); },
             "",
             "0 files changed: 0 in place, 0 moved; the archive grew by 0 sectors",
             "",
             0,
             {}},
        Edit{"several",
             [](const auto& d) {
                 write(d, "Table 1/title", "");
                 write(d, "Table 1/menu", larger);
                 write(d, "Table 1/inner", wide);
             },
             "Table 1\\title  in place, 0 sectors\nTable 1\\menu  moved to sector 31, 2 sectors\n"
             "Table 1\\inner  moved to sector 33, 1 sector\n",
             "3 files changed: 1 in place, 2 moved; the archive grew by 3 sectors",
             "",
             0,
             {{"Table 1/title", ""}, {"Table 1/menu", sectors_of(larger, 2)}, {"Table 1/inner", sectors_of(wide, 1)}}}),
    [](const auto& test) { return std::string(test.param.name); });

// --check reports what each run then does, with its status, and writes nothing: an
// untouched folder; a file in place, one moved and one refused; outputs the run refuses,
// each with the run's own message.
TEST_F(KorpackCli, CheckReportsTheRunAndWritesNothing) {
    const std::string namesake_note =
        "korpack: \"game.dat\": 1 entry keeps its data: a later entry of the same folder and name takes the file "
        "(the first: Table 5, entry 1)\n";
    support::Run run = support::check_then_run(KORPACK, {"game.dat"}, dir_.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "0 files changed: 0 in place, 0 moved; the archive grew by 0 sectors\n");

    write(dir_, "Table 1/title", small);
    write(dir_, "Table 1/menu", larger);
    write(dir_, "Table 1/new", "x");
    run = support::check_then_run(KORPACK, {"game.dat", "packed.dat"}, dir_.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out,
              "Table 1\\title  in place, 1 sector\nTable 1\\menu  moved to sector 31, 2 sectors\n"
              "2 files changed: 1 in place, 1 moved; the archive grew by 2 sectors\n");
    EXPECT_EQ(run.err, namesake_note + "korpack: \"" + support::joined("game/Table 1/new") +
                           "\": no entry of the archive has this name; not added\n");

    // Names the rename itself refuses: a name longer than a folder allows (the staged file's
    // own name is cut to fit), a last part that is no name, a path that names a folder.
    ASSERT_TRUE(support::make_dir(dir_ / "folder.dat"));
    for (const std::string& output :
         std::vector<std::string>{"game.dat", "game/Table 1/title", "missing/x.dat", "folder.dat",
                                  std::string(300, 'n') + ".dat", ".", "game/..", "folder.dat/", ""}) {
        SCOPED_TRACE(output);
        run = support::check_then_run(KORPACK, {"game.dat", output}, dir_.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
    }
}

// Where a file system is mounted at the output's path, the rename refuses it, and --check
// says so as the run does: a file bound over the output cannot be moved to its backup
// (EBUSY), and a path that ends in "/" names the folder there.
// Each run has a mount namespace of its own, which ends with it.
TEST_F(KorpackCli, CheckFindsAMountPointAsTheRunDoes) {
    const std::string unshare = UNSHARE;
    if (unshare.empty()) GTEST_SKIP() << "unshare is missing, or the programs are built for another system";
    const std::vector<std::string> mounting = {"--mount", "--propagation", "private", "sh", "-c"};
    const auto run_mounted = [&](const std::string& mount, std::vector<std::string> arguments) {
        std::vector<std::string> command = mounting;
        command.push_back("mount --bind " + mount + " && exec \"$0\" \"$@\"");
        command.push_back(KORPACK);
        command.insert(command.end(), arguments.begin(), arguments.end());
        return support::run_program(unshare, command, {dir_.path()});
    };
    ASSERT_TRUE(fixtures::write_file(dir_ / "other", "not the output"));
    ASSERT_TRUE(fixtures::write_file(dir_ / "out.dat", "the output"));
    ASSERT_TRUE(support::make_dir(dir_ / "bound"));
    ASSERT_TRUE(support::make_dir(dir_ / "place"));
    std::vector<std::string> probe = mounting;
    probe.push_back("mount --bind other out.dat");
    if (support::run_program(unshare, probe, {dir_.path()}).status != 0) {
        GTEST_SKIP() << "this process may not mount in a namespace of its own (that needs CAP_SYS_ADMIN)";
    }
    const struct {
        std::string mount, output, error;
    } cases[] = {
        {"other out.dat", "out.dat",
         "cannot keep the earlier file as \"out.dat~\": Device or resource busy; it is left as it was"},
        {"bound place", "place/", "cannot write: " + support::system_words(EISDIR)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        const std::map<std::string, std::string> before = support::read_tree(dir_.path());
        const support::Run check = run_mounted(c.mount, {"--check", "game.dat", c.output});
        const support::Run run = run_mounted(c.mount, {"game.dat", c.output});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(run.err.find("korpack: \"" + c.output)),
                  "korpack: \"" + c.output + "\": " + c.error + "\n");
        EXPECT_EQ(check.status, run.status);
        EXPECT_EQ(check.err, run.err);
        EXPECT_EQ(check.out, run.out + support::nothing_written);
        EXPECT_TRUE(support::same_tree(support::read_tree(dir_.path()), before));
    }
}

// What sits at a file's or a table folder's place and is not what korbex makes there is
// never read through: its entry keeps its data, and nothing outside the folder gets in.
struct Intruder {
    const char* name;
    const char* needs;  // "link" or "fifo": what the system must offer; "" for nothing more
    std::function<void(const support::TempDir&)> make;
    std::string err;  // after the namesake note
};

void PrintTo(const Intruder& c, std::ostream* out) { *out << c.name; }

class KorpackIntruder : public KorpackCli, public testing::WithParamInterface<Intruder> {};

const std::string secret = pattern("a private key", 2048);

TEST_P(KorpackIntruder, IsReportedAndItsEntryKeepsItsData) {
    const Intruder& c = GetParam();
    if (std::string(c.needs) == "link") SKIP_UNLESS_SUPPORTED(symbolic_link);
    if (std::string(c.needs) == "fifo") SKIP_UNLESS_SUPPORTED(fifo);
    ASSERT_TRUE(fixtures::write_file(dir_ / "secret", secret));
    c.make(dir_);
    const support::Run run = korpack({"game.dat"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "0 files changed: 0 in place, 0 moved; the archive grew by 0 sectors\n");
    EXPECT_EQ(run.err,
              "korpack: \"game.dat\": 1 entry keeps its data: a later entry of the same folder and name takes the "
              "file (the first: Table 5, entry 1)\n" +
                  c.err);
    EXPECT_TRUE(support::same_text(support::read_file(dir_ / "game.new.dat"), game_archive()));
    EXPECT_EQ(support::read_file(dir_ / "secret"), secret);
}

void replace_with_link(const support::TempDir& dir, const std::string& target, const std::string& path) {
    std::filesystem::remove(dir / path);
    ASSERT_TRUE(support::make_symlink(target, dir / path));
}

// A folder outside the folder korbex made, holding a changed copy of Table 1.
void make_table_elsewhere(const support::TempDir& dir) {
    std::filesystem::rename(dir / "game/Table 1", dir / "elsewhere");
    ASSERT_TRUE(fixtures::write_file(dir / "elsewhere/menu", secret));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KorpackIntruder,
    testing::Values(
        Intruder{"hard_link_to_a_file_outside", "",
                 [](const auto& d) {
                     std::filesystem::remove(d / "secret");
                     hard_link(d, "secret", secret, "game/Table 1/menu");
                 },
                 "korpack: \"" + support::joined("game/Table 1/menu") + "\": is a hard link, not packed\n"},
        Intruder{"link_to_a_file_outside", "link",
                 [](const auto& d) { replace_with_link(d, "../../secret", "game/Table 1/menu"); },
                 "korpack: \"" + support::joined("game/Table 1/menu") + "\": is a symbolic link, not packed\n"},
        Intruder{"link_to_a_file_inside", "link",
                 [](const auto& d) { replace_with_link(d, "title", "game/Table 1/menu"); },
                 "korpack: \"" + support::joined("game/Table 1/menu") + "\": is a symbolic link, not packed\n"},
        Intruder{"dangling_link", "link",
                 [](const auto& d) { replace_with_link(d, "../../nothing", "game/Table 1/menu"); },
                 "korpack: \"" + support::joined("game/Table 1/menu") + "\": is a symbolic link, not packed\n"},
        Intruder{"link_to_a_folder", "link", [](const auto& d) { replace_with_link(d, "../../", "game/Table 1/menu"); },
                 "korpack: \"" + support::joined("game/Table 1/menu") + "\": is a symbolic link, not packed\n"},
        Intruder{"fifo", "fifo",
                 [](const auto& d) {
                     std::filesystem::remove(d / "game/Table 1/menu");
                     ASSERT_TRUE(support::make_fifo(d / "game/Table 1/menu"));
                 },
                 "korpack: \"" + support::joined("game/Table 1/menu") + "\": not a regular file; not packed\n"},
        Intruder{"table_folder_link", "link",
                 [](const auto& d) {
                     make_table_elsewhere(d);
                     ASSERT_TRUE(support::make_symlink("../elsewhere", d / "game/Table 1"));
                 },
                 "korpack: \"" + support::joined("game/Table 1") +
                     "\": is a symbolic link, not entered; its files are not packed\n"},
        Intruder{"table_folder_link_to_a_file", "link",
                 [](const auto& d) {
                     std::filesystem::remove_all(d / "game/Table 1");
                     ASSERT_TRUE(support::make_symlink("../secret", d / "game/Table 1"));
                 },
                 "korpack: \"" + support::joined("game/Table 1") +
                     "\": is a symbolic link, not entered; its files are not packed\n"}),
    [](const auto& test) { return std::string(test.param.name); });

// An entry whose name is a backup's is packed as any other: only a backup no entry names is
// passed over.
TEST(KorpackCliBackups, EntryNamedAsABackupIsPacked) {
    support::TempDir dir;
    const std::string archive =
        fixtures::make_dat({{1, 1, {{"save~", 1, 1, pattern("save~", 2048)}, {"save", 2, 1, pattern("save", 2048)}}}});
    ASSERT_TRUE(fixtures::write_file(dir / "game.dat", archive));
    ASSERT_EQ(support::run_program(KORBEX, {"game.dat"}, {dir.path()}).status, 0);
    ASSERT_TRUE(fixtures::write_file(dir / "game/Table 1/save~", pattern("new", 2048)));
    ASSERT_TRUE(fixtures::write_file(dir / "game/Table 1/other~", "mine"));
    const support::Run run = support::run_program(KORPACK, {"game.dat"}, {dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(
        run.out,
        "Table 1\\save~  in place, 1 sector\n1 file changed: 1 in place, 0 moved; the archive grew by 0 sectors\n");
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(support::same_text(
        support::read_file(dir / "game.new.dat"),
        fixtures::make_dat({{1, 1, {{"save~", 1, 1, pattern("new", 2048)}, {"save", 2, 1, pattern("save", 2048)}}}})));
}

// The folder itself may be a link of the user's own, as for korbex.
TEST_F(KorpackCli, FolderThatIsALinkIsFollowed) {
    SKIP_UNLESS_SUPPORTED(symbolic_link);
    std::filesystem::rename(dir_ / "game", dir_ / "mine");
    ASSERT_TRUE(support::make_symlink("mine", dir_ / "game"));
    write(dir_, "Table 1/menu", pattern("m", 2048));
    const support::Run run = korpack({"game.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        run.out,
        "Table 1\\menu  in place, 1 sector\n1 file changed: 1 in place, 0 moved; the archive grew by 0 sectors\n");
    EXPECT_EQ(unpacked(dir_ / "game.new.dat").at("Table 1/menu"), pattern("m", 2048));
}

// Packed and unpacked again, a file whose length is not whole sectors reads back padded
// with zeros: the folder, untouched since, has nothing changed.
TEST_F(KorpackCli, RepackingAPackedArchiveChangesNothing) {
    write(dir_, "Table 1/title", small);
    write(dir_, "Table 1/inner", "");
    ASSERT_EQ(korpack({"game.dat"}).status, 0);
    std::filesystem::rename(dir_ / "game.new.dat", dir_ / "game.dat");
    const std::string packed = support::read_file(dir_ / "game.dat");
    const support::Run run = korpack({"game.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "0 files changed: 0 in place, 0 moved; the archive grew by 0 sectors\n");
    EXPECT_TRUE(support::same_text(support::read_file(dir_ / "game.new.dat"), packed));
}

// The output goes where it is told, never over the input or a file of the folder.
TEST_F(KorpackCli, NeverReplacesWhatItReads) {
    write(dir_, "Table 1/menu", "changed");
    const std::string namesake_note =
        "korpack: \"game.dat\": 1 entry keeps its data: a later entry of the same folder and name takes the file "
        "(the first: Table 5, entry 1)\n";
    ASSERT_TRUE(support::make_dir(dir_ / "out"));
    support::Run run = korpack({"game.dat", "out/packed.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(unpacked(dir_ / "out/packed.dat").at("Table 1/menu"), sectors_of("changed", 1));
    const Tree before = support::read_tree(dir_.path());
    const struct {
        std::string output, why;
    } refused[] = {
        {"game.dat", "cannot write: is the input file being read"},
        {"game/Table 1/title", "cannot write: is the input file being read"},
        {"missing/x.dat", "cannot create: " + support::system_words(ENOENT)},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.output);
        run = korpack({"game.dat", c.output});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, namesake_note + "korpack: \"" + c.output + "\": " + c.why + "\n");
        EXPECT_TRUE(support::same_tree(support::read_tree(dir_.path()), before));
    }
    // Nor a file of the folder that no entry names.
    write(dir_, "Table 1/notes", "mine");
    run = korpack({"game.dat", "game/Table 1/notes"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(support::read_file(dir_ / "game/Table 1/notes"), "mine");
}

// A run that cannot finish leaves nothing.
TEST_F(KorpackCli, RunThatCannotFinishLeavesNothing) {
    SKIP_UNLESS_SUPPORTED(file_size_limit);
    const std::size_t before = support::list_tree(dir_.path()).size();
    write(dir_, "Table 1/menu", pattern("big", 100 * 2048));  // the rebuilt archive passes the limit
    const support::Run run = korpack({"game.dat"}, 40 * 2048);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "korpack: \"game.dat\": 1 entry keeps its data: a later entry of the same folder and name takes the "
              "file (the first: Table 5, entry 1)\nkorpack: \"game.new.dat\": cannot write: " +
                  support::system_words(EFBIG) + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "game.new.dat"));
    EXPECT_EQ(support::list_tree(dir_.path()).size(), before);
}

TEST(KorpackCliNothing, NothingCanBeDone) {
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "game.dat", game_archive()));
    ASSERT_TRUE(fixtures::write_file(dir / "a.d", game_archive()));
    const struct {
        const char* argument;
        std::string err;
    } cases[] = {
        {"none.dat", "korpack: \"none.dat\": " + support::system_words(ENOENT) + "\n"},
        {"game.dat", "korpack: \"game\": cannot read: " + support::system_words(ENOENT) + "\n"},
        {"a.d", "korpack: \"a.d\": path too short to name an output (fewer than four bytes)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const support::Run run = support::run_program(KORPACK, {c.argument}, {dir.path()});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(support::list_tree(dir.path()), (std::vector<std::string>{"a.d", "game.dat"}));
    }
}

// Every file of a translation may change: the files are opened one at a time, so their
// count is not bounded by the descriptors a process may hold.
TEST(KorpackCliMany, MoreChangedFilesThanOpenDescriptors) {
    SKIP_UNLESS_SUPPORTED(open_files_limit);
    constexpr std::uint32_t count = 300, open_files = 64;
    constexpr std::uint32_t first_data = 16;  // after the table's 301 entries of 48 bytes
    std::vector<fixtures::DatFile> before, after;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = "f" + std::to_string(i);
        before.push_back({name, first_data + i, 1, pattern(name, 2048)});
        after.push_back({name, first_data + i, 1, pattern("new " + name, 2048)});
    }
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "game.dat", fixtures::make_dat({{1, 1, before}})));
    ASSERT_EQ(support::run_program(KORBEX, {"game.dat"}, {dir.path()}).status, 0);
    std::string lines;
    for (const fixtures::DatFile& file : after) {
        ASSERT_TRUE(fixtures::write_file(dir / ("game/Table 1/" + file.name), file.data));
        lines += "Table 1\\" + file.name + "  in place, 1 sector\n";
    }
    support::RunOptions options{dir.path()};
    options.open_files_limit = open_files;
    const support::Run run = support::run_program(KORPACK, {"game.dat"}, options);
    EXPECT_EQ(run.status, 0) << run.err.substr(0, 500);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, lines + "300 files changed: 300 in place, 0 moved; the archive grew by 0 sectors\n");
    EXPECT_TRUE(support::same_text(support::read_file(dir / "game.new.dat"), fixtures::make_dat({{1, 1, after}})));
}

// A file with holes (as from an archive unpacked with holes kept) is moved with its holes
// left as holes, not written out as zeros.
TEST_F(KorpackCli, HolesOfAMovedFileStayHoles) {
    if (const char* why_not = support::holes_missing(dir_.path())) GTEST_SKIP() << why_not;
    constexpr std::uint64_t hole = 32 * 1024 * 1024;
    const std::string path = dir_ / "game/Table 1/menu";
    ASSERT_TRUE(fixtures::write_file(path, "head"));
    std::filesystem::resize_file(path, hole);
    std::ofstream(path, std::ios::binary | std::ios::app) << "tail";
    const support::Run run = korpack({"game.dat"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Table 1\\menu  moved to sector 31, 16385 sectors\n"
              "1 file changed: 0 in place, 1 moved; the archive grew by 16385 sectors\n");
    EXPECT_LT(support::allocated_size(dir_ / "game.new.dat"), 4 * 1024 * 1024u);
    const std::string packed = support::read_file(dir_ / "game.new.dat");
    ASSERT_EQ(packed.size(), 31 * 2048 + 16385 * 2048ull);
    // Before the moved file, the input, but for the menu's size and start (entry 2 of the
    // table at sector 1, whose sectors count from there) and the zeros that end its last sector.
    std::string input = game_archive();
    fixtures::put_u32le(input, 2048 + 48 + 36, 16385);
    fixtures::put_u32le(input, 2048 + 48 + 40, 30);
    input.resize(31 * 2048, '\0');
    EXPECT_TRUE(support::same_text(packed.substr(0, 31 * 2048), input));
    const std::string moved = packed.substr(31 * 2048);
    EXPECT_EQ(moved.substr(0, 4), "head");
    EXPECT_EQ(moved.substr(hole, 4), "tail");
    EXPECT_EQ(moved.find_first_not_of('\0', 4), hole);
}

}  // namespace
