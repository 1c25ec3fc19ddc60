// bininsert and ctdinsert end to end, with the dumpers: an unchanged dump gives the same
// bytes, the dumper on a new script gives back exactly the edited dump, and a dump that
// does not fit its script writes nothing.
#include <cerrno>
#include <filesystem>
#include <gtest/gtest.h>

#include "check_run.hpp"
#include "fixtures.hpp"
#include "process.hpp"

namespace {

using fixtures::Block;

struct Inserter {
    const char* name;
    const char* program;
    const char* dumper;
    const char* dumper_name;
    const char* extension;
    std::string (*make)(const std::vector<Block>&, fixtures::BlockLayout);
    // In a script of one block of two strings: where the second string's offset is kept,
    // and the offset that leads to the first string's third byte.
    std::uint64_t second_offset_at;
    std::uint32_t into_first;
};

void PrintTo(const Inserter& c, std::ostream* out) { *out << c.name; }

const Inserter bininsert{"bininsert", BININSERT,          BINDUMP,         "bindump",
                         ".bin",      fixtures::make_bin, 64 + 16 + 8 + 4, 16 + 16 + 2};
const Inserter ctdinsert{"ctdinsert", CTDINSERT, CTDDUMP, "ctddump", ".ctd", fixtures::make_ctd, 64 + 16 + 4, 2};

// The script: section 1 "Hello" (line 3) and "bye" (line 5); section 2 none; section 3
// "Line one\nLine two" (line 17).
const std::vector<Block> script = {{"Hello", "bye"}, {}, {"Line one\nLine two"}};
// Strings holding CR LF, a CR of its own before one, and markers that only the CR keeps
// apart from a string's end.
const std::vector<Block> crlf_script = {
    {"Hello\r\nthere", "bye"}, {}, {"a<end>\r\n\r\n<start>b", "Line one\r\nLine two\r\r\n"}};
// Strings holding the markers between two strings: section 1 reads in two ways.
const std::vector<Block> marker_script = {{"a<end>\n\n<start>b", "c"}, {}, {"Line one\nLine two"}};
// The same, and the heads of a section and of one past the last inside strings.
const std::vector<Block> head_script = {
    {"a<end>\n\n<start>b", "c\n\n\n[FILE 2]\n\n<start>"}, {}, {"x<end>\n\n\n\n\n[FILE 4]\n\n"}};

struct InsertCase {
    const char* name;
    std::vector<Block> edited;
    std::string (*saved)(std::string dump);  // what the editor did to the dump
    std::string out;                         // before the summary
    std::string summary;
    std::string err;  // after "<tool>: "
    std::vector<Block> original = script;
};

void PrintTo(const InsertCase& c, std::ostream* out) { *out << c.name; }

std::string as_is(std::string dump) { return dump; }
constexpr auto with_crlf = fixtures::saved_with_crlf;
std::string with_bom(std::string dump) { return "\xEF\xBB\xBF" + dump; }

class InsertCli : public testing::TestWithParam<std::tuple<Inserter, InsertCase>> {
protected:
    const Inserter& tool() const { return std::get<0>(GetParam()); }
    std::string name(const std::string& stem) const { return stem + tool().extension; }
    support::TempDir dir_;
};

TEST_P(InsertCli, DumperGivesBackTheEditedDump) {
    const InsertCase& c = std::get<1>(GetParam());
    const std::string original = tool().make(c.original, fixtures::BlockLayout::reversed);
    ASSERT_TRUE(fixtures::write_file(dir_ / name("event"), original));
    const std::string dump = c.saved(fixtures::dump_of(c.edited));
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", dump));

    const support::Run run = support::run_program(tool().program, {name("event")}, {dir_.path()});

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out + c.summary + "\n");
    EXPECT_EQ(run.err, c.err.empty() ? "" : tool().name + (": " + c.err));
    if (c.edited == c.original) {
        EXPECT_EQ(support::read_file(dir_ / name("event.new")), original);
    }
    // The dumper on the new script, in a folder of its own.
    support::TempDir other;
    ASSERT_TRUE(fixtures::write_file(other / name("event"), support::read_file(dir_ / name("event.new"))));
    ASSERT_EQ(support::run_program(tool().dumper, {name("event")}, {other.path()}).status, 0);
    EXPECT_EQ(support::read_file(other / "event.txt"), fixtures::dump_of(c.edited));
    EXPECT_EQ(support::read_file(dir_ / name("event")), original);
    EXPECT_EQ(support::read_file(dir_ / "event.txt"), dump);
    EXPECT_EQ(support::list_tree(dir_.path()).size(), 3u);
}

const std::string none = "0 strings changed: 0 in place, 0 moved; the file grew by 0 bytes";

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertCli,
    testing::Combine(
        testing::Values(bininsert, ctdinsert),
        testing::Values(
            InsertCase{"unchanged", script, as_is, "", none, ""},
            InsertCase{"smaller",
                       {{"Hi", "bye"}, {}, {"Line one\nLine two"}},
                       as_is,
                       "section 1, string 1  in place\n",
                       "1 string changed: 1 in place, 0 moved; the file grew by 0 bytes",
                       ""},
            InsertCase{"same_size",
                       {{"Hello", "BYE"}, {}, {"Line one\nLine two"}},
                       as_is,
                       "section 1, string 2  in place\n",
                       "1 string changed: 1 in place, 0 moved; the file grew by 0 bytes",
                       ""},
            InsertCase{"crlf",
                       {{"Hi", "bye"}, {}, {"Line one\nLine two"}},
                       with_crlf,
                       "section 1, string 1  in place\n",
                       "1 string changed: 1 in place, 0 moved; the file grew by 0 bytes",
                       "\"event.txt\": has CRLF line ends throughout, read as LF\n"},
            InsertCase{"bom", script, with_bom, "", none,
                       "\"event.txt\": starts with a UTF-8 byte-order mark, which is not part of the dump\n"},
            // Read as LF, the script's CR LF strings still count as unchanged.
            InsertCase{"crlf_script_unchanged", crlf_script, with_crlf, "", none,
                       "\"event.txt\": has CRLF line ends throughout, read as LF\n", crlf_script},
            InsertCase{"crlf_script_one_edit",
                       {{"Hello\r\nthere", "BYE"}, {}, {"a<end>\r\n\r\n<start>b", "Line one\r\nLine two\r\r\n"}},
                       with_crlf,
                       "section 1, string 2  in place\n",
                       "1 string changed: 1 in place, 0 moved; the file grew by 0 bytes",
                       "\"event.txt\": has CRLF line ends throughout, read as LF\n",
                       crlf_script},
            // Sections exactly as dumped are taken so, however their markers could be read.
            InsertCase{"markers_unchanged", marker_script, as_is, "", none, "", marker_script},
            InsertCase{"heads_unchanged", head_script, as_is, "", none, "", head_script},
            InsertCase{"markers_one_edit",
                       {{"a<end>\n\n<start>b", "c"}, {}, {"Line 1"}},
                       as_is,
                       "section 3, string 1  in place\n",
                       "1 string changed: 1 in place, 0 moved; the file grew by 0 bytes",
                       "",
                       marker_script})),
    [](const auto& test) { return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name; });

class InsertMoves : public testing::TestWithParam<Inserter> {};

TEST_P(InsertMoves, LargerStringsFollowTheEndOfTheFile) {
    const Inserter& tool = GetParam();
    support::TempDir dir;
    const std::string input = std::string("event") + tool.extension;
    const std::string original = tool.make(script, fixtures::BlockLayout::reversed);
    const std::vector<Block> edited = {{"Hello, and welcome", "bye"}, {}, {"<start>x<end>\n\nand\n\n\n"}};
    ASSERT_TRUE(fixtures::write_file(dir / input, original));
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", fixtures::dump_of(edited)));
    const support::Run run = support::run_program(tool.program, {input}, {dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::size_t end = original.size();
    EXPECT_EQ(run.out, "section 1, string 1  moved to byte " + std::to_string(end) +
                           "\nsection 3, string 1  moved to byte " + std::to_string(end + 19) +
                           "\n2 strings changed: 0 in place, 2 moved; the file grew by 41 bytes\n");
    const std::string rebuilt = support::read_file(dir / ("event.new" + std::string(tool.extension)));
    EXPECT_EQ(rebuilt.substr(0, end).size(), end);
    EXPECT_EQ(rebuilt.substr(end), "Hello, and welcome" + std::string(1, '\0') + "<start>x<end>\n\nand\n\n\n" + '\0');
    support::TempDir other;
    ASSERT_TRUE(fixtures::write_file(other / input, rebuilt));
    ASSERT_EQ(support::run_program(tool.dumper, {input}, {other.path()}).status, 0);
    EXPECT_EQ(support::read_file(other / "event.txt"), fixtures::dump_of(edited));
}

// Two strings over the same bytes ("hello" and its tail "llo"): the one changed moves, even
// when shorter, and the other reads what it read before.
TEST_P(InsertMoves, StringsSharingBytesMove) {
    const Inserter& tool = GetParam();
    support::TempDir dir;
    const std::string input = std::string("event") + tool.extension;
    std::string original = tool.make({{"hello", "unused"}}, fixtures::BlockLayout::reversed);
    fixtures::put_u32le(original, tool.second_offset_at, tool.into_first);
    const std::vector<Block> edited = {{"hello", "LL"}};
    ASSERT_TRUE(fixtures::write_file(dir / input, original));
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", fixtures::dump_of(edited)));
    const support::Run run = support::run_program(tool.program, {input}, {dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "section 1, string 2  moved to byte " + std::to_string(original.size()) +
                           "\n1 string changed: 0 in place, 1 moved; the file grew by 3 bytes\n");
    support::TempDir other;
    ASSERT_TRUE(
        fixtures::write_file(other / input, support::read_file(dir / ("event.new" + std::string(tool.extension)))));
    ASSERT_EQ(support::run_program(tool.dumper, {input}, {other.path()}).status, 0);
    EXPECT_EQ(support::read_file(other / "event.txt"), fixtures::dump_of(edited));
}

INSTANTIATE_TEST_SUITE_P(Tools, InsertMoves, testing::Values(bininsert, ctdinsert),
                         [](const auto& test) { return std::string(test.param.name); });

struct RefusalCase {
    const char* name;
    std::string dump;
    const char* err;  // after "<tool>: "
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

// The dump as an editor's "Unicode" saves it: UTF-16 with its byte-order mark.
std::string as_utf16(bool little_endian) {
    std::string saved = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char c : fixtures::dump_of(script)) {
        saved += little_endian ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return saved;
}

std::string edited(const std::string& from, const std::string& to) {
    std::string dump = fixtures::dump_of(script);
    return dump.replace(dump.find(from), from.size(), to);
}

class InsertRefusal : public testing::TestWithParam<std::tuple<Inserter, RefusalCase>> {};

TEST_P(InsertRefusal, WritesNothingAndSaysWhere) {
    const Inserter& tool = std::get<0>(GetParam());
    const RefusalCase& c = std::get<1>(GetParam());
    support::TempDir dir;
    const std::string input = std::string("event") + tool.extension;
    ASSERT_TRUE(fixtures::write_file(dir / input, tool.make(script, fixtures::BlockLayout::reversed)));
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", c.dump));
    const support::Run run = support::run_program(tool.program, {input}, {dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(tool.name) + ": " + c.err + "\n");
    EXPECT_EQ(support::list_tree(dir.path()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertRefusal,
    testing::Combine(
        testing::Values(bininsert, ctdinsert),
        testing::Values(
            RefusalCase{"string_missing", edited("<start>bye<end>\n\n", ""),
                        "\"event.txt\": line 3: section 1, string 1: its end is not found (\"<end>\", a blank line and "
                        "the next \"<start>\"): the script's section 1 has 2 strings"},
            RefusalCase{"marker_broken", edited("Hello<end>", "Hello<end"),
                        "\"event.txt\": line 3: section 1, string 1: its end is not found (\"<end>\", a blank line and "
                        "the next \"<start>\"): the script's section 1 has 2 strings"},
            RefusalCase{"section_missing", fixtures::dump_of({{"Hello", "bye"}, {}}),
                        "\"event.txt\": line 10: section 3: \"[FILE 3]\" not found after section 2, which begins here; "
                        "the script has 3 sections"},
            RefusalCase{
                "string_added_to_a_single", edited("two<end>\n\n", "two<end>\n\n<start>three<end>\n\n"),
                "\"event.txt\": line 17: section 3, string 1: holds \"<end>\", a blank line and \"<start>\", as "
                "if a string had been added"},
            RefusalCase{"zero_byte", edited("bye", std::string("b\0e", 3)),
                        "\"event.txt\": line 5: section 1, string 2: holds a 0 byte, where the string would end"},
            RefusalCase{"utf16_little_endian", as_utf16(true),
                        "\"event.txt\": saved as UTF-16 (little-endian); save it as UTF-8 and run again; nothing "
                        "written"},
            RefusalCase{"utf16_big_endian", as_utf16(false),
                        "\"event.txt\": saved as UTF-16 (big-endian); save it as UTF-8 and run again; nothing "
                        "written"},
            RefusalCase{"mixed_line_ends", edited("[FILE 1]\n\n", "[FILE 1]\r\n\r\n"),
                        "\"event.txt\": line 1: section 1: \"[FILE 1]\" and a blank line expected at the start of "
                        "the dump"})),
    [](const auto& test) { return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name; });

class InsertPaths : public testing::TestWithParam<Inserter> {};

TEST_P(InsertPaths, NeverReplacesWhatItReads) {
    const Inserter& tool = GetParam();
    support::TempDir dir;
    const std::string input = std::string("event") + tool.extension;
    ASSERT_TRUE(fixtures::write_file(dir / input, tool.make(script, fixtures::BlockLayout::reversed)));
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", fixtures::dump_of(script)));
    ASSERT_TRUE(fixtures::write_file(dir / "junk.bin", "not a script"));
    const std::map<std::string, std::string> before = support::read_tree(dir.path());
    const std::string name = tool.name;
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{input, input}, "\"" + input + "\": cannot write: is the input file being read"},
        {{input, "event.txt"}, "\"event.txt\": cannot write: is the input file being read"},
        {{"none.bin"}, "\"none.bin\": " + support::system_words(ENOENT)},
        {{"junk.bin"},
         std::string("\"junk.bin\": not a script ") + tool.dumper_name +
             " dumps (compressed or useless); nothing written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        const support::Run run = support::run_program(tool.program, c.arguments, {dir.path()});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, name + ": " + c.err + "\n");
        EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), before));
    }
    const support::Run run = support::run_program(tool.program, {input, "copy.out"}, {dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(support::read_file(dir / "copy.out"), support::read_file(dir / input));
}

// --check reports what each run then does, with its status, and writes nothing: an
// unchanged dump; a string in place and two moved that share one copy; a dump refused;
// outputs the run refuses (the dump, a folder, names the rename refuses), each with the
// run's own message.
TEST_P(InsertPaths, CheckReportsTheRunAndWritesNothing) {
    const Inserter& tool = GetParam();
    support::TempDir dir;
    const std::string input = std::string("event") + tool.extension;
    const std::string original = tool.make(script, fixtures::BlockLayout::reversed);
    ASSERT_TRUE(fixtures::write_file(dir / input, original));
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", fixtures::dump_of(script)));
    support::Run run = support::check_then_run(tool.program, {input}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, none + "\n");

    const std::string later = "See you later, alligator";  // longer than "Line one\nLine two"
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", fixtures::dump_of({{"Hi", later}, {}, {later}})));
    run = support::check_then_run(tool.program, {input, "out.bin"}, dir.path());
    EXPECT_EQ(run.status, 0);
    const std::string end = std::to_string(original.size());
    EXPECT_EQ(run.out, "section 1, string 1  in place\nsection 1, string 2  moved to byte " + end +
                           "\nsection 3, string 1  moved to byte " + end +
                           "\n3 strings changed: 1 in place, 2 moved; the file grew by 25 bytes; 1 moved string "
                           "points at the copy of an identical one, which saved 25 bytes\n");
    EXPECT_EQ(support::read_file(dir / "out.bin").substr(original.size()), later + '\0');

    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", edited("bye", std::string("b\0e", 3))));
    EXPECT_EQ(support::check_then_run(tool.program, {input}, dir.path()).status, 2);

    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", fixtures::dump_of(script)));
    ASSERT_TRUE(support::make_dir(dir / "folder.out"));
    for (const std::string& output :
         std::vector<std::string>{"event.txt", "folder.out", std::string(300, 'n') + ".out", "..", "folder.out/"}) {
        SCOPED_TRACE(output);
        run = support::check_then_run(tool.program, {input, output}, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
    }
}

// The dump, the file a user drops on the inserter, stands for the script beside it with the
// same base name (whatever the case of ".txt"); the dump is read by the name given.
TEST_P(InsertPaths, ADumpGivenStandsForItsScript) {
    const Inserter& tool = GetParam();
    support::TempDir dir;
    const std::string input = std::string("Event") + tool.extension;
    const std::string original = tool.make(script, fixtures::BlockLayout::reversed);
    ASSERT_TRUE(fixtures::write_file(dir / input, original));
    ASSERT_TRUE(
        fixtures::write_file(dir / "Event.TXT", fixtures::dump_of({{"Hi", "bye"}, {}, {"Line one\nLine two"}})));

    const support::Run run = support::run_program(tool.program, {"Event.TXT"}, {dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "section 1, string 1  in place\n1 string changed: 1 in place, 0 moved; the file grew by 0 bytes\n");
    const std::string output = std::string("Event.new") + tool.extension;
    EXPECT_EQ(support::list_tree(dir.path()), (std::vector<std::string>{"Event.TXT", input, output}));
    EXPECT_EQ(support::read_file(dir / output).size(), original.size());

    // Without a script beside it, the message names the file looked for.
    const support::Run missing = support::run_program(tool.program, {"other.txt"}, {dir.path()});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, tool.name + (": \"other" + std::string(tool.extension)) +
                               "\": " + support::system_words(ENOENT) +
                               " (the script of the dump \"other.txt\", looked for beside it)\n");
    EXPECT_EQ(support::list_tree(dir.path()).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Tools, InsertPaths, testing::Values(bininsert, ctdinsert),
                         [](const auto& test) { return std::string(test.param.name); });

// The way back stages its output under a name longer than the output's: for an output
// name of the longest length a name may have, that name is cut, not refused.
TEST(LongestNamesCli, TheWayBackWritesOutputsOfTheLongestName) {
    SKIP_UNLESS_SUPPORTED(longest_names);
    support::TempDir dir;
    const std::string base(247, 'n');  // base + ".new.dat" is 255 bytes
    const std::string archive = fixtures::make_dat({{1, 1, {{"a", 1, 1, fixtures::pattern("a", 2048)}}}});
    ASSERT_TRUE(fixtures::write_file(dir / (base + ".dat"), archive));
    ASSERT_EQ(support::run_program(KORBEX, {base + ".dat"}, {dir.path()}).status, 0);
    const support::Run packed = support::run_program(KORPACK, {base + ".dat"}, {dir.path()});
    EXPECT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(support::read_file(dir / (base + ".new.dat")), archive);

    const std::string hello = fixtures::make_bin({{"hello"}});
    ASSERT_TRUE(fixtures::write_file(dir / (base + ".bin"), hello));
    ASSERT_EQ(support::run_program(BINDUMP, {base + ".bin"}, {dir.path()}).status, 0);
    const support::Run inserted = support::run_program(BININSERT, {base + ".bin"}, {dir.path()});
    EXPECT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_EQ(support::read_file(dir / (base + ".new.bin")), hello);
}

}  // namespace
