// An earlier file at an output's name: one that differs from what the run writes is kept as
// "<name>~" and named on standard error; an equal one is left exactly as it is; a link is
// replaced itself; a device, FIFO or socket at a rebuilt output's or a dump's name is refused.
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;
using fixtures::pattern;

std::string archive() {
    return fixtures::make_dat(
        {{1, 1, {{"title.tim", 1, 1, pattern("title", 2048)}, {"menu.tim", 2, 1, pattern("menu", 2048)}}}});
}
std::string image() { return fixtures::flatten(fixtures::image_patches(fixtures::numbered_hidden_files())); }

void write(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::u8path(path).parent_path());
    ASSERT_TRUE(fixtures::write_file(path, bytes));
}

// Runs a tool that a test's run needs first (an extractor or a dumper) in `folder`.
void run_first(const char* program, const std::string& input, const std::string& folder) {
    const support::Run run = support::run_program(program, {input}, {folder});
    ASSERT_EQ(run.status, 0) << run.err;
}

struct Tool {
    const char* name;
    const char* program;
    std::vector<std::string> arguments;
    const char* output;          // the file whose earlier file is kept
    const char* default_output;  // a rebuilt output's name when none is given; null elsewhere
    bool checks;                 // has --check
    void (*prepare)(const std::string& folder);
    std::string kept_note;  // standard error when the earlier file differs
};

std::string rebuilt_note(const char* tool, const char* output) {
    return std::string(tool) + ": \"" + output + "\": the earlier file differs and is kept as \"" + output + "~\"\n";
}

const Tool tools[] = {
    {"korbex",
     KORBEX,
     {"x.dat"},
     "x/Table 1/title.tim",
     nullptr,
     false,
     [](const std::string& folder) { write(folder + "/x.dat", archive()); },
     "korbex: 1 file in \"x\" differed from the archive and is kept as \"<name>~\" (the first: \"" +
         support::joined("Table 1/title.tim") + "\"); rename it back to keep it\n"},
    {"vimlorn",
     VIMLORN,
     {"disc.iso"},
     "ISO/FILE001.BIN",
     nullptr,
     false,
     [](const std::string& folder) { write(folder + "/disc.iso", image()); },
     "vimlorn: 1 file in \"ISO\" differed from the image and is kept as \"<name>~\" (the first: \"FILE001.BIN\"); "
     "rename it back to keep it\n"},
    {"bindump",
     BINDUMP,
     {"s.bin"},
     "s.txt",
     nullptr,
     false,
     [](const std::string& folder) {
         write(folder + "/s.bin", fixtures::make_bin({{"hello", "bye"}}));
     },
     "bindump: \"s.txt\": the earlier dump differs and is kept as \"s.txt~\"\n"},
    {"korpack",
     KORPACK,
     {"x.dat", "out.dat"},
     "out.dat",
     "x.new.dat",
     true,
     [](const std::string& folder) {
         write(folder + "/x.dat", archive());
         run_first(KORBEX, "x.dat", folder);
         write(folder + "/x/Table 1/menu.tim", pattern("edited", 2048));
     },
     rebuilt_note("korpack", "out.dat")},
    {"vimpack",
     VIMPACK,
     {"disc.iso", "out.iso"},
     "out.iso",
     "disc.new.iso",
     false,
     [](const std::string& folder) {
         write(folder + "/disc.iso", image());
         run_first(VIMLORN, "disc.iso", folder);
         write(folder + "/ISO/FILE001.BIN", pattern("edited", 2048));
     },
     rebuilt_note("vimpack", "out.iso")},
    {"bininsert",
     BININSERT,
     {"s.bin", "out.bin"},
     "out.bin",
     "s.new.bin",
     true,
     [](const std::string& folder) {
         write(folder + "/s.bin", fixtures::make_bin({{"hello", "bye"}}));
         write(folder + "/s.txt", fixtures::dump_of({{"hallo", "bye"}}));
     },
     rebuilt_note("bininsert", "out.bin")},
    {"ctdinsert",
     CTDINSERT,
     {"s.ctd", "out.ctd"},
     "out.ctd",
     "s.new.ctd",
     true,
     [](const std::string& folder) {
         write(folder + "/s.ctd", fixtures::make_ctd({{"hello", "bye"}}));
         write(folder + "/s.txt", fixtures::dump_of({{"hallo", "bye"}}));
     },
     rebuilt_note("ctdinsert", "out.ctd")},
};

// What is at the output's name before the run.
enum class Earlier { equal, different, symbolic_link, fifo, device, differs_at_default_name };

struct Case {
    const Tool* tool;
    Earlier earlier;
    const char* name;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.tool->name << "_" << c.name; }

class KeptOutputCli : public testing::TestWithParam<Case> {};

// Each case against a run with nothing at the name: the same standard output and files,
// with the earlier file kept, left or refused as the rule says.
TEST_P(KeptOutputCli, AnEarlierFileIsKeptLeftOrRefused) {
    const Case& c = GetParam();
    const Tool& tool = *c.tool;
    if (c.earlier == Earlier::fifo) SKIP_UNLESS_SUPPORTED(fifo);
    if (c.earlier == Earlier::symbolic_link) SKIP_UNLESS_SUPPORTED(symbolic_link);
    if (c.earlier == Earlier::device && support::windows_file_names) GTEST_SKIP() << "no device nodes on Windows";
    support::TempDir dir;
    const std::string fresh = dir / "fresh", work = dir / "work";
    ASSERT_TRUE(support::make_dir(fresh) && support::make_dir(work));
    std::vector<std::string> arguments = tool.arguments;
    std::string output = tool.output;
    if (c.earlier == Earlier::differs_at_default_name) {
        arguments.resize(1);
        output = tool.default_output;
    }
    tool.prepare(fresh);
    tool.prepare(work);
    const Tree prepared = support::read_tree(work);
    const support::Run first = support::run_program(tool.program, arguments, {fresh});
    ASSERT_EQ(first.status, 0) << first.err;
    const Tree made = support::read_tree(fresh);
    const std::string at = work + "/" + output, written = made.at(output);
    ASSERT_TRUE(fixtures::write_file(dir / "sentinel", "sentinel"));

    fs::file_time_type long_ago = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    switch (c.earlier) {
        case Earlier::equal:
            write(at, written);
            fs::last_write_time(fs::u8path(at), long_ago);
            long_ago = fs::last_write_time(fs::u8path(at));  // as the file system keeps it
            break;
        case Earlier::different:
        case Earlier::differs_at_default_name:
            write(at, "earlier work");
            break;
        case Earlier::symbolic_link:
            fs::create_directories(fs::u8path(at).parent_path());
            ASSERT_TRUE(support::make_symlink(dir / "sentinel", at));
            break;
        case Earlier::fifo:
            fs::create_directories(fs::u8path(at).parent_path());
            ASSERT_TRUE(support::make_fifo(at));
            break;
        case Earlier::device:
            output = "/dev/null";
            arguments[1] = output;
            break;
    }

    std::vector<std::string> runs = {""};
    if (tool.checks && (c.earlier == Earlier::fifo || c.earlier == Earlier::device)) runs.push_back("--check");
    for (const std::string& option : runs) {
        SCOPED_TRACE(option);
        std::vector<std::string> run_arguments = arguments;
        if (!option.empty()) run_arguments.insert(run_arguments.begin(), option);
        const support::Run run = support::run_program(tool.program, run_arguments, {work});
        EXPECT_EQ(support::read_file(dir / "sentinel"), "sentinel");
        if (c.earlier == Earlier::fifo || c.earlier == Earlier::device) {
            const char* what = c.earlier == Earlier::fifo ? "is a FIFO" : "is a device";
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.err, std::string(tool.name) + ": \"" + output + "\": " + what + ", not replaced\n");
            const fs::file_status status = fs::symlink_status(fs::u8path(c.earlier == Earlier::fifo ? at : output));
            EXPECT_EQ(status.type(), c.earlier == Earlier::fifo ? fs::file_type::fifo : fs::file_type::character);
            std::vector<std::string> left = support::list_tree(work);
            if (c.earlier == Earlier::fifo) left.erase(std::find(left.begin(), left.end(), output));
            std::vector<std::string> before;
            for (const auto& [name, bytes] : prepared) before.push_back(name);
            EXPECT_EQ(left, before);
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, first.out);
        Tree expected = made;
        if (c.earlier == Earlier::different) {
            EXPECT_EQ(run.err, tool.kept_note);
            expected[output + "~"] = "earlier work";
        } else {
            EXPECT_EQ(run.err, "");
        }
        EXPECT_TRUE(support::same_tree(support::read_tree(work), expected));
        if (c.earlier == Earlier::equal) {
            EXPECT_EQ(fs::last_write_time(fs::u8path(at)), long_ago);
        }
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::u8path(at))));
    }
}

std::vector<Case> all_cases() {
    std::vector<Case> cases;
    for (const Tool& tool : tools) {
        const bool rebuilt = tool.default_output != nullptr,
                   extracted = !rebuilt && tool.program != std::string(BINDUMP);
        cases.push_back({&tool, Earlier::equal, "equal"});
        cases.push_back({&tool, Earlier::different, "different"});
        cases.push_back({&tool, Earlier::symbolic_link, "symbolic_link"});
        // Inside an extractor's folder a FIFO is replaced (OutputSafetyCli).
        if (!extracted) cases.push_back({&tool, Earlier::fifo, "fifo"});
        if (rebuilt) {
            cases.push_back({&tool, Earlier::device, "device"});
            cases.push_back({&tool, Earlier::differs_at_default_name, "differs_at_default_name"});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Earlier, KeptOutputCli, testing::ValuesIn(all_cases()),
                         [](const auto& test) { return std::string(test.param.tool->name) + "_" + test.param.name; });

// korbex run again after a modder's edits: each edited file is kept and the run names the
// first; the files left as extracted are not touched, nor the older backup of one of them.
TEST(KeptOutputCli, ExtractingAgainKeepsEveryEditedFile) {
    support::TempDir dir;
    const std::vector<fixtures::DatFile> files = {{"a.tim", 1, 1, pattern("a", 2048)},
                                                  {"b.tim", 2, 1, pattern("b", 2048)},
                                                  {"c.tim", 3, 1, pattern("c", 2048)},
                                                  {"d.tim", 4, 1, pattern("d", 2048)}};
    ASSERT_TRUE(fixtures::write_file(dir / "x.dat", fixtures::make_dat({{1, 1, files}, {2, 10, files}})));
    const support::Run first = support::run_program(KORBEX, {"x.dat"}, {dir.path()});
    ASSERT_EQ(first.status, 0) << first.err;
    Tree expected = support::read_tree(dir.path());
    const std::string edited_b = pattern("edited b", 2048), edited_d = "shorter";
    ASSERT_TRUE(fixtures::write_file(dir / "x/Table 1/b.tim", edited_b));
    ASSERT_TRUE(fixtures::write_file(dir / "x/Table 2/d.tim", edited_d));
    ASSERT_TRUE(fixtures::write_file(dir / "x/Table 1/a.tim~", "an older backup"));
    fs::last_write_time(fs::u8path(dir / "x/Table 1/a.tim"),
                        fs::file_time_type::clock::now() - std::chrono::hours(24 * 365));
    const fs::file_time_type long_ago = fs::last_write_time(fs::u8path(dir / "x/Table 1/a.tim"));

    const support::Run run = support::run_program(KORBEX, {"x.dat"}, {dir.path()});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, first.out);
    EXPECT_EQ(run.err, "korbex: 2 files in \"x\" differed from the archive and are kept as \"<name>~\" (the first: \"" +
                           support::joined("Table 1/b.tim") + "\"); rename one back to keep it\n");
    expected["x/Table 1/a.tim~"] = "an older backup";
    expected["x/Table 1/b.tim~"] = edited_b;
    expected["x/Table 2/d.tim~"] = edited_d;
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), expected));
    EXPECT_EQ(fs::last_write_time(fs::u8path(dir / "x/Table 1/a.tim")), long_ago);
}

// An entry named as another's backup ("a.tim~" beside "a.tim"): the backup of an edited
// "a.tim" would replace that entry's file or be replaced by it, so it is refused, and the
// edit stays where it is; a later entry of a name this run wrote replaces it silently.
TEST(KeptOutputCli, ABackupNeverTakesAnEntrysName) {
    support::TempDir dir;
    const std::string a = pattern("a", 2048), backup_entry = pattern("a~", 2048), later = pattern("later", 2048);
    ASSERT_TRUE(fixtures::write_file(dir / "x.dat", fixtures::make_dat({{1,
                                                                         1,
                                                                         {{"a.tim~", 1, 1, backup_entry},
                                                                          {"a.tim", 2, 1, a},
                                                                          {"b.tim", 3, 1, pattern("b", 2048)},
                                                                          {"b.tim", 4, 1, later}}}})));
    ASSERT_TRUE(support::make_dir(dir / "x"));
    ASSERT_TRUE(support::make_dir(dir / "x/Table 1"));
    ASSERT_TRUE(fixtures::write_file(dir / "x/Table 1/a.tim", "edited"));

    const support::Run run = support::run_program(KORBEX, {"x.dat"}, {dir.path()});

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "korbex: \"" + support::joined("x/Table 1/a.tim") +
                           "\": cannot keep the earlier file as \"a.tim~\", the name of another entry; it is left as "
                           "it was, and the entry is not extracted\n");
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), {{"x.dat", support::read_file(dir / "x.dat")},
                                                                    {"x", "<dir>"},
                                                                    {"x/Table 1", "<dir>"},
                                                                    {"x/Table 1/a.tim~", backup_entry},
                                                                    {"x/Table 1/a.tim", "edited"},
                                                                    {"x/Table 1/b.tim", later}}));
}

// A backup that cannot be made (a folder has its name) stops that file and leaves the
// earlier one as it was: one of many for an extractor (status 1, the rest extracted), the
// one output of a dump or a rebuild (status 2, nothing written; --check says so too).
TEST(KeptOutputCli, ABackupThatCannotBeMadeStopsThatFile) {
    const struct {
        const char* name;
        const char* program;
        std::vector<std::string> arguments;
        const char* output;
        int status;
        std::string err;
    } cases[] = {
        {"korbex",
         KORBEX,
         {"x.dat"},
         "x/Table 1/title.tim",
         1,
         "korbex: \"" + support::joined("x/Table 1/title.tim") +
             "\": cannot keep the earlier file as \"title.tim~\": " + support::system_words(EISDIR) +
             "; it is left as it was, and the entry is not extracted\n"},
        {"bindump",
         BINDUMP,
         {"s.bin"},
         "s.txt",
         2,
         "bindump: \"s.txt\": cannot keep the earlier dump as \"s.txt~\": " + support::system_words(EISDIR) +
             "; it is left as it was\n"},
        {"korpack",
         KORPACK,
         {"x.dat", "out.dat"},
         "out.dat",
         2,
         "korpack: \"out.dat\": cannot keep the earlier file as \"out.dat~\": " + support::system_words(EISDIR) +
             "; it is left as it was\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        write(dir / "x.dat", archive());
        write(dir / "s.bin", fixtures::make_bin({{"hello"}}));
        if (c.program == std::string(KORPACK)) run_first(KORBEX, "x.dat", dir.path());
        write(dir / c.output, "earlier work");
        write(dir / c.output + "~/inside", "inside");
        const Tree before = support::read_tree(dir.path());
        std::vector<std::string> runs = {""};
        if (c.program == std::string(KORPACK)) runs.push_back("--check");
        for (const std::string& option : runs) {
            std::vector<std::string> arguments = c.arguments;
            if (!option.empty()) arguments.insert(arguments.begin(), option);
            const support::Run run = support::run_program(c.program, arguments, {dir.path()});
            EXPECT_EQ(run.status, c.status) << option;
            EXPECT_EQ(run.err, c.err) << option;
            Tree after = support::read_tree(dir.path());
            if (c.program == std::string(KORBEX)) {
                EXPECT_EQ(after["x/Table 1/menu.tim"], pattern("menu", 2048));
                after.erase("x/Table 1/menu.tim");
            }
            EXPECT_TRUE(support::same_tree(after, before)) << option;
        }
    }
}

// A FIFO at the backup's name is no more replaced than one at the output's: the dump or
// the rebuilt output is not written (status 2, and --check says so), the earlier file and
// the FIFO stay as they were.
TEST(KeptOutputCli, AFifoAtTheBackupsNameIsNotReplaced) {
    SKIP_UNLESS_SUPPORTED(fifo);
    const struct {
        const char* name;
        const char* program;
        std::vector<std::string> arguments;
        const char* output;
    } cases[] = {
        {"bindump", BINDUMP, {"s.bin"}, "s.txt"},
        {"korpack", KORPACK, {"x.dat", "out.dat"}, "out.dat"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        write(dir / "x.dat", archive());
        write(dir / "s.bin", fixtures::make_bin({{"hello"}}));
        if (c.program == std::string(KORPACK)) run_first(KORBEX, "x.dat", dir.path());
        write(dir / c.output, "earlier work");
        const std::string backup = dir / (std::string(c.output) + "~");
        ASSERT_TRUE(support::make_fifo(backup));
        // A FIFO is listed, never read.
        const std::vector<std::string> before = support::list_tree(dir.path());
        std::vector<std::string> runs = {""};
        if (c.program == std::string(KORPACK)) runs.push_back("--check");
        for (const std::string& option : runs) {
            std::vector<std::string> arguments = c.arguments;
            if (!option.empty()) arguments.insert(arguments.begin(), option);
            const support::Run run = support::run_program(c.program, arguments, {dir.path()});
            EXPECT_EQ(run.status, 2) << option;
            EXPECT_NE(run.err.find("cannot keep the earlier"), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("is a FIFO"), std::string::npos) << run.err;
            EXPECT_EQ(support::list_tree(dir.path()), before) << option;
            EXPECT_EQ(support::read_file(dir / c.output), "earlier work") << option;
            EXPECT_EQ(fs::symlink_status(fs::u8path(backup)).type(), fs::file_type::fifo) << option;
        }
    }
}

// An editor that saves in place (the same file, the same length) while the run compares
// the earlier file, or as the run renames it to its backup: the save is never lost. It is
// at the name (an equal file is left as it is) or in the backup (one that differs).
TEST(KeptOutputCli, ASaveInPlaceDuringTheRunIsNeverLost) {
    SKIP_UNLESS_SUPPORTED(preloading);
    const struct {
        const char* name;
        const char* program;
        std::vector<std::string> arguments;
        const char* output;
    } outputs[] = {
        {"extracted_file", KORBEX, {"x.dat"}, "x/Table 1/title.tim"},
        {"dump", BINDUMP, {"s.bin"}, "s.txt"},
        {"given_output", KORPACK, {"x.dat", "out.dat"}, "out.dat"},
    };
    const struct {
        const char* name;
        const char* moment;
        bool equal;  // the earlier file equals the new one
    } moments[] = {{"compared_equal", "compared", true},
                   {"compared_different", "compared", false},
                   {"renamed_different", "rename", false}};
    for (const auto& o : outputs) {
        for (const auto& m : moments) {
            SCOPED_TRACE(std::string(o.name) + "_" + m.name);
            support::TempDir dir;
            write(dir / "x.dat", archive());
            write(dir / "s.bin", fixtures::make_bin({{"hello, this is a longer string"}}));
            if (o.program == std::string(KORPACK)) run_first(KORBEX, "x.dat", dir.path());
            const support::Run first = support::run_program(o.program, o.arguments, {dir.path()});
            ASSERT_EQ(first.status, 0) << first.err;
            const std::string at = dir / o.output, written = support::read_file(at);
            std::string earlier = written;
            if (!m.equal) earlier[earlier.size() - 1] ^= 1;  // the same size, so that it is compared
            write(at, earlier);
            const std::string saved = "saved in place" + earlier.substr(14);

            support::RunOptions options{dir.path()};
            options.environment = {{"LD_PRELOAD", PRELOADED_FAULTS},
                                   {"TOOLS_SAVE_IN_PLACE", at},
                                   {"TOOLS_SAVE_IN_PLACE_AT", m.moment},
                                   {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
            const support::Run run = support::run_program(o.program, o.arguments, options);

            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(support::read_file(at), m.equal ? saved : written);
            if (m.equal) {
                EXPECT_FALSE(fs::exists(fs::u8path(at + "~")));
            } else {
                EXPECT_EQ(support::read_file(at + "~"), saved);
            }
        }
    }
}

}  // namespace
