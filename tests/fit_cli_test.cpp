// The inserters' --widths, --line-width, --lines and --wrap, the note of one original put
// in as different texts, and the dumpers' --with-original, end to end for .bin and .ctd.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check_run.hpp"
#include "fixtures.hpp"
#include "process.hpp"
#include "script_tools.hpp"

namespace {

using fixtures::Block;
using Tools = support::ScriptTools;

// "Yes" twice, in two sections; a string wider than any limit below that stays unchanged.
const std::vector<Block> script = {{"Hello there", "Yes", "An unchanged line wider than ten"}, {}, {"Yes", "Go"}};

// Each test gets its own fixture object, so its own directory, and runs once for each script
// format. The path is the same throughout: SetUp writes the script as "event" plus the extension,
// edit() puts the translator's dump beside it as event.txt, the inserter writes "event.new" plus
// the extension, and dump_of_output() turns that back into text to compare.
class FitCli : public testing::TestWithParam<Tools> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // script.
    void SetUp() override { ASSERT_TRUE(fixtures::write_file(dir_ / input(), original_)); }
    std::string input() const { return std::string("event") + GetParam().extension; }
    std::string output() const { return std::string("event.new") + GetParam().extension; }
    std::string tool() const { return GetParam().inserter_name; }
    // The program runs inside the test's directory, so arguments are bare file names and messages
    // quote them without a path that changes from run to run.
    support::Run run(const char* program, const std::vector<std::string>& arguments) const {
        return support::run_program(program, arguments, {dir_.path()});
    }
    // ASSERT_TRUE needs a function returning void, and it leaves only this helper: the calling
    // test goes on after a failed write.
    void edit(const std::string& dump) const { ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", dump)); }
    // The dump of the script the inserter wrote.
    std::string dump_of_output() const {
        // The dumper names its text after its input, so this gives event.new.txt and leaves the
        // edited event.txt alone. EXPECT is used because the function returns a value, where
        // ASSERT would not compile.
        const support::Run dumped = run(GetParam().dumper, {output()});
        EXPECT_EQ(dumped.status, 0) << dumped.err;
        return support::read_file(dir_ / "event.new.txt");
    }
    support::TempDir dir_;
    // GetParam() can be called in a member initializer because GoogleTest sets the parameter
    // before it constructs the fixture.
    std::string original_ = GetParam().make(script, fixtures::BlockLayout::reversed);
};

// Only changed strings are reported, each line or box that does not fit once; the status is
// 1 and the output is written, as a check reports it.
TEST_P(FitCli, ReportsChangedStringsThatDoNotFit) {
    // Against limits of 10 characters and 2 lines: the first string is one line of 22, the last
    // has lines of 6, 6 and 5 that fit but make a box of 3. The third string is 32 wide, yet
    // equals the script's, so no message may name it.
    const std::vector<Block> edited = {
        {"Hello there, my friend", "Yes", "An unchanged line wider than ten"}, {}, {"Oh yes\nindeed\nit is", "Go"}};
    edit(fixtures::dump_of(edited));
    const support::Run inserted =
        support::check_then_run(GetParam().inserter, {"--line-width", "10", "--lines=2", input()}, dir_.path());
    EXPECT_EQ(inserted.status, 1);
    const std::string at = tool() + ": \"event.txt\": line ";
    EXPECT_EQ(inserted.err,
              at +
                  "3: section 1, string 1: a line 22 characters wide, \"Hello there, my friend\", wider than "
                  "--line-width 10 characters\n" +
                  at + "19: section 3, string 1: a box of 3 lines, more than --lines 2\n" +
                  // "Yes" became "Oh yes..." in one place only.
                  tool() +
                  ": \"event.txt\": the original \"Yes\" is put in as 2 different texts: \"Yes\" at line 5 "
                  "(section 1, string 2); \"Oh yes\\x0aindeed\\x0ait is\" at line 19 (section 3, string 1)\n");
    // Without --wrap, text over the limits goes into the script just as the translator typed it.
    EXPECT_EQ(dump_of_output(), fixtures::dump_of(edited));
}

// A width table measures in pixels; --wrap breaks at spaces, keeps the translator's break,
// leaves a word too wide whole (and reports it), and the script reads back as wrapped.
TEST_P(FitCli, WrapsChangedStringsThroughAWidthTable) {
    // Spaces 3 pixels wide, "i" 2, any other character 6.
    ASSERT_TRUE(fixtures::write_file(dir_ / "font.tbl", "# font\r\n20=3\r\n69=2\r\ndefault=6\r\n"));
    // At 90 pixels, "Hello there, my" is 30 + 3 + 36 + 3 + 12 = 84, and "good" would bring it to
    // 84 + 3 + 24 = 111, so the break falls before it. The long word has 16 letters of 6 and four
    // "i" of 2, 104 in all: it cannot share a line with "So" and does not fit on one of its own.
    edit(fixtures::dump_of({{"Hello there, my good friend", "Yes", "An unchanged line wider than ten"},
                            {},
                            {"So Supercalifragilistic\nbig", "Go"}}));
    const support::Run inserted = support::check_then_run(
        GetParam().inserter, {input(), "--widths", "font.tbl", "--line-width=90", "--wrap"}, dir_.path());
    EXPECT_EQ(inserted.status, 1);
    // The note on differing texts quotes the string as the dump has it, with the space after "So"
    // still there, not as it was wrapped. Only the word too wide is reported; the first string
    // fits once wrapped.
    EXPECT_EQ(inserted.err, tool() +
                                ": \"event.txt\": line 19: section 3, string 1: a word 104 pixels wide, "
                                "\"Supercalifragilistic\", left whole: wider than --line-width 90 pixels\n" +
                                tool() +
                                ": \"event.txt\": the original \"Yes\" is put in as 2 different texts: "
                                "\"Yes\" at line 5 (section 1, string 2); \"So Supercalifragilistic\\x0abig\" "
                                "at line 19 (section 3, string 1)\n");
    EXPECT_EQ(dump_of_output(),
              fixtures::dump_of({{"Hello there, my\ngood friend", "Yes", "An unchanged line wider than ten"},
                                 {},
                                 {"So\nSupercalifragilistic\nbig", "Go"}}));
}

// A group's places are listed up to five a text; up to 100 groups, then how many in all.
TEST_P(FitCli, NotesEachOriginalOnceUpToAHundred) {
    // Each of the 101 originals stands twice and only its first place is edited, so each gives two
    // texts. With "Same" from the other section that makes 102 groups, two past the limit of 100.
    Block pairs, edited_pairs;
    for (int k = 0; k < 101; ++k) {
        const std::string text = "s" + std::to_string(k);
        pairs.insert(pairs.end(), {text, text});
        edited_pairs.insert(edited_pairs.end(), {text + "!", text});
    }
    // Parentheses, not braces: seven copies of "Same". With one changed, six places keep the old
    // text, one more than a note lists, which gives the "and 1 more".
    const Block seven(7, "Same");
    Block edited_seven = seven;
    edited_seven[0] = "Pareil";
    // Replaces the script that SetUp wrote under the same name.
    ASSERT_TRUE(fixtures::write_file(dir_ / input(), GetParam().make({seven, pairs}, fixtures::BlockLayout::reversed)));
    edit(fixtures::dump_of({edited_seven, edited_pairs}));
    const support::Run inserted = run(GetParam().inserter, {"--check", input()});
    // Notes on differing texts alone leave the status at 0, unlike a line or box that does not
    // fit.
    EXPECT_EQ(inserted.status, 0);
    const std::string note = tool() + ": \"event.txt\": ";
    const std::string first = note +
                              "the original \"Same\" is put in as 2 different texts: \"Pareil\" at line 3 "
                              "(section 1, string 1); \"Same\" at line 5 (section 1, string 2), line 7 (section "
                              "1, string 3), line 9 (section 1, string 4), line 11 (section 1, string 5), line 13 "
                              "(section 1, string 6) and 1 more\n";
    const std::string second = note +
                               "the original \"s0\" is put in as 2 different texts: \"s0!\" at line 22 (section "
                               "2, string 1); \"s0\" at line 24 (section 2, string 2)\n";
    EXPECT_EQ(inserted.err.substr(0, first.size() + second.size()), first + second);
    // 100 groups and the closing count, one line each.
    EXPECT_EQ(std::count(inserted.err.begin(), inserted.err.end(), '\n'), 101);
    // Every message starts with this prefix, so its last occurrence is where the last line begins.
    EXPECT_EQ(inserted.err.substr(inserted.err.rfind(note)),
              note + "102 originals in all are put in as different texts (the first 100 above)\n");
}

// Both places of "Yes" become "Oui", so there is no note on differing texts, and the 32-character
// line is unchanged, so it is not measured even with --wrap. An empty error output proves both.
TEST_P(FitCli, StringsThatFitAreNotReported) {
    edit(fixtures::dump_of({{"Hi", "Oui", "An unchanged line wider than ten"}, {}, {"Oui", "Go"}}));
    const support::Run inserted =
        support::check_then_run(GetParam().inserter, {input(), "--line-width", "10", "--wrap"}, dir_.path());
    EXPECT_EQ(inserted.status, 0);
    EXPECT_EQ(inserted.err, "");
}

// Options that must be turned away, and the message expected for them.
struct Refusal {
    const char* name;
    std::vector<std::string> options;
    std::string err;  // after "<tool>: "
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal.
// It keeps failure output to the case's name.
void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

// Two formats by five refusals: ten tests.
class FitRefusalCli : public testing::TestWithParam<std::tuple<Tools, Refusal>> {};

// What cannot be measured writes nothing.
TEST_P(FitRefusalCli, WritesNothing) {
    const Tools& tools = std::get<0>(GetParam());
    const Refusal& c = std::get<1>(GetParam());
    support::TempDir dir;
    const std::string input = std::string("event") + tools.extension;
    ASSERT_TRUE(fixtures::write_file(dir / input, tools.make(script, fixtures::BlockLayout::reversed)));
    ASSERT_TRUE(fixtures::write_file(dir / "event.txt", fixtures::dump_of(script)));
    ASSERT_TRUE(fixtures::write_file(dir / "font.tbl", "41=6\n\n42=x\n"));
    // Taken after the inputs are written and before the run, so a new, changed or removed file
    // shows up as a difference.
    const auto before = support::read_tree(dir.path());
    std::vector<std::string> arguments = c.options;
    arguments.push_back(input);
    const support::Run run = support::run_program(tools.inserter, arguments, {dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, std::string(tools.inserter_name) + ": " + c.err + "\n");
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), before));
}

INSTANTIATE_TEST_SUITE_P(
    Options, FitRefusalCli,
    testing::Combine(
        testing::Values(support::bin_tools, support::ctd_tools),
        testing::Values(
            Refusal{"WidthTableLine",
                    {"--widths", "font.tbl", "--line-width", "9"},
                    "\"font.tbl\": line 3: \"x\" is not a width: a whole number of pixels, at most 1000000"},
            Refusal{"WidthsWithoutLineWidth",
                    {"--widths", "font.tbl"},
                    "--widths: measures lines against a width; give it with --line-width N"},
            Refusal{"WrapWithoutLineWidth",
                    {"--wrap", "--lines", "2"},
                    "--wrap: measures lines against a width; give it with --line-width N"},
            Refusal{
                "LineWidthNotANumber", {"--line-width", "wide"}, "--line-width \"wide\": not a whole number above 0"},
            Refusal{"NoLines", {"--lines=0"}, "--lines \"0\": not a whole number above 0"})),
    [](const testing::TestParamInfo<std::tuple<Tools, Refusal>>& c) {
        // Test names may hold only letters, digits and underscores and must be unique in the
        // suite, so case names have no spaces or dashes.
        return std::string(std::get<0>(c.param).name) + "_" + std::get<1>(c.param).name;
    });

// --with-original: each original above its string; the inserters read such a dump however
// an editor saved it, an unchanged one giving the script byte for byte.
struct Saved {
    const char* name;
    // A plain function pointer, because a test compares it with as_is to tell which notes to
    // expect; a std::function could not be compared so.
    std::string (*save)(std::string dump);
};
void PrintTo(const Saved& c, std::ostream* out) { *out << c.name; }
std::string as_is(std::string dump) { return dump; }
std::string with_bom_and_crlf(std::string dump) { return "\xEF\xBB\xBF" + fixtures::saved_with_crlf(std::move(dump)); }

// Strings that hold what would be markup anywhere else: markers, a blank line, "//" lines.
const std::vector<Block> marked = {
    {"a<end>\n\n<start>b", "//x\n<start>", ""}, {}, {"two\nlines\n", "\n\n\n[FILE 3]\n\n//y\n<start>z"}};

// Nothing is written in advance here: each test makes its own script, since one uses `marked` and
// the other `script`.
class OriginalCli : public testing::TestWithParam<std::tuple<Tools, Saved>> {
protected:
    const Tools& tools() const { return std::get<0>(GetParam()); }
    std::string input() const { return std::string("event") + tools().extension; }
    std::string output() const { return std::string("event.new") + tools().extension; }
    support::Run run(const char* program, const std::vector<std::string>& arguments) const {
        return support::run_program(program, arguments, {dir_.path()});
    }
    support::TempDir dir_;
};

TEST_P(OriginalCli, UnchangedDumpGivesTheScript) {
    const std::string original = tools().make(marked, fixtures::BlockLayout::reversed);
    ASSERT_TRUE(fixtures::write_file(dir_ / input(), original));
    const support::Run dumped = run(tools().dumper, {"--with-original", input()});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    const std::string dump = support::read_file(dir_ / "event.txt");
    EXPECT_EQ(dump, fixtures::dump_with_originals(marked, marked));
    // The dump is saved again over itself, the way an editor would, before the inserter reads it.
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", std::get<1>(GetParam()).save(dump)));
    const support::Run inserted = run(tools().inserter, {input()});
    // The error output is shown on failure but not compared, because the save with a byte-order
    // mark and CRLF brings notes even when all is well.
    EXPECT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_EQ(inserted.out, "0 strings changed: 0 in place, 0 moved; the file grew by 0 bytes\n");
    EXPECT_EQ(support::read_file(dir_ / output()), original);
}

TEST_P(OriginalCli, EditedStringIsReadBesideItsOriginal) {
    ASSERT_TRUE(fixtures::write_file(dir_ / input(), tools().make(script, fixtures::BlockLayout::reversed)));
    // The translator's text, and an editor's replace-all of "Yes" that changed an original too.
    std::vector<Block> originals = script, edited = script;
    // The second line of the translation starts with "//", like an original's line, and must still
    // be read as part of the string.
    edited[0][0] = "Bonjour\n//toi";
    // The original in section 3 is changed as well, while the one in section 1 stays "Yes", so
    // exactly one note on a changed original is due. Both strings become "Oui", which avoids the
    // note on differing texts.
    edited[0][1] = edited[2][0] = originals[2][0] = "Oui";
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt",
                                     std::get<1>(GetParam()).save(fixtures::dump_with_originals(originals, edited))));
    const support::Run inserted = run(tools().inserter, {input()});
    EXPECT_EQ(inserted.status, 0);
    std::string notes = std::string(tools().inserter_name) +
                        ": \"event.txt\": line 24: section 3, string 1: its original's lines (\"//\") above it are no "
                        "longer the script's string (an editor's replace-all?); the string is read all the same\n";
    // How the file was saved is noted before anything about its strings.
    if (std::get<1>(GetParam()).save != as_is) {
        notes = std::string(tools().inserter_name) +
                ": \"event.txt\": starts with a UTF-8 byte-order mark, which is not part of the dump\n" +
                tools().inserter_name + ": \"event.txt\": has CRLF line ends throughout, read as LF\n" + notes;
    }
    EXPECT_EQ(inserted.err, notes);
    ASSERT_EQ(run(tools().dumper, {"--with-original", output()}).status, 0);
    // The new script's originals are the translated strings, so both arguments are `edited`; the
    // altered original left no trace of its own.
    EXPECT_EQ(support::read_file(dir_ / "event.new.txt"), fixtures::dump_with_originals(edited, edited));
}

// Through a character table, the original is the string's text as the dump shows it.
TEST_P(FitCli, OriginalsThroughATable) {
    // Byte 0A shows as <nl> followed by a real line break and FF as <box>; 01 has no entry and
    // shows as <$01>. The original therefore spans two "//" lines, and the inserter needs the same
    // table to turn the text back into the same bytes.
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.tbl", "48=H\n65=e\n6C=l\n6F=o\n*0A=<nl>\n/FF=<box>\n"));
    const std::vector<Block> stored = {{"Hello\n\xFF\x01"}};
    const std::string original = GetParam().make(stored, fixtures::BlockLayout::reversed);
    ASSERT_TRUE(fixtures::write_file(dir_ / input(), original));
    ASSERT_EQ(run(GetParam().dumper, {"--with-original", "--table", "event.tbl", input()}).status, 0);
    const std::vector<Block> shown = {{"Hello<nl>\n<box><$01>"}};
    EXPECT_EQ(support::read_file(dir_ / "event.txt"), fixtures::dump_with_originals(shown, shown));
    const support::Run inserted = run(GetParam().inserter, {"--table", "event.tbl", input()});
    EXPECT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_EQ(support::read_file(dir_ / output()), original);
}

// Two formats by two ways of saving: each OriginalCli test runs four times.
INSTANTIATE_TEST_SUITE_P(Saves, OriginalCli,
                         testing::Combine(testing::Values(support::bin_tools, support::ctd_tools),
                                          testing::Values(Saved{"as_is", as_is},
                                                          Saved{"bom_and_crlf", with_bom_and_crlf})),
                         [](const testing::TestParamInfo<std::tuple<support::ScriptTools, Saved>>& c) {
                             return std::string(std::get<0>(c.param).name) + "_" + std::get<1>(c.param).name;
                         });

INSTANTIATE_TEST_SUITE_P(Scripts, FitCli, testing::Values(support::bin_tools, support::ctd_tools),
                         [](const testing::TestParamInfo<Tools>& c) { return std::string(c.param.name); });

}  // namespace
