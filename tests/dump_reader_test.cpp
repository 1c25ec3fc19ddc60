// The dump reader over text in memory: what the dumper writes reads back, and every way a
// dump can fail to fit its script is named by line, section and string.
#include <gtest/gtest.h>

#include "bin_script.hpp"
#include "dump_reader.hpp"
#include "dumper_text.hpp"
#include "fixtures.hpp"
#include "process.hpp"
#include "recording.hpp"
#include "script_layout.hpp"

namespace {

using fixtures::Block;

// Whatever read_layout reports goes to a null stream and stays out of the test's output; only the
// layout is kept.
dumpers::ScriptLayout layout_of(const frame::Input& input) {
    frame::Diagnostics diagnostics("test", recording::null_stream());
    return support::must(dumpers::read_layout(input, "test", dumpers::bin_format, diagnostics));
}

// The .bin script of some blocks, for reading dumps against as an inserter does.
struct Script {
    explicit Script(const std::vector<Block>& blocks)
        : bytes(fixtures::make_bin(blocks)), input(bytes), layout(layout_of(input)), dumper(input, layout, false) {}
    // The section sizes come from the script, not the dump, so a string added to or lost from the
    // dump shows as a mismatch instead of changing the expected count.
    dumpers::ReadDump read(std::string_view dump) const {
        return dumpers::read_dump(dump, layout.section_sizes, dumper);
    }

    // Members are initialised in the order declared here, whatever the constructor's list says,
    // and each is made from those above it: input from bytes, layout from input, dumper from input
    // and layout. Reordering them would use a member before it exists.
    std::string bytes;
    frame::MemoryInput input;
    dumpers::ScriptLayout layout;
    dumpers::ScriptDumperText dumper;
};

TEST(DumpReaderTest, ReadsBackWhatTheDumperWrote) {
    // The first three scripts differ only in what is empty: {} has no sections, {{}} has one
    // section without strings, and {{""}} has one section holding one empty string.
    const std::vector<std::vector<Block>> scripts = {
        {},
        {{}},
        {{""}},
        {{"one", "two"}, {}, {"three"}},
        // Markers, blank lines and heads inside strings, where they cannot be mistaken.
        {{"<start>", "<end>", "\n\n\n", "a<end>\n\nb", "<start>a<end>"}, {"[FILE 2]\n\n", "\n", "<end>\n\n"}},
        {{"x<end>\n\n\n\n\n[FILE 3]\n\n"}, {"\r\n"}},
        // Where they could be read in more than one way: as the dumper wrote them.
        {{"a<end>\n\n<start>b", "c"}, {"d", "<end>\n\n<start>"}},
        {{"x\n\n\n[FILE 2]\n\n"}, {"y\n\n\n[FILE 3]\n\n"}},
    };
    for (const std::vector<Block>& blocks : scripts) {
        const std::string dump = fixtures::dump_of(blocks);
        SCOPED_TRACE(testing::PrintToString(dump));
        // The temporary Script is gone after this statement, so the strings read must not refer to
        // it. The dump itself lives until the end of the iteration.
        const dumpers::ReadDump read = Script(blocks).read(dump);
        ASSERT_FALSE(read.fault) << read.fault->why;
        std::vector<std::string> strings;
        // The reader returns one flat list across sections, so {{"one", "two"}, {}, {"three"}} is
        // expected as one, two, three, and the empty block adds nothing.
        for (const Block& block : blocks) strings.insert(strings.end(), block.begin(), block.end());
        EXPECT_EQ(std::vector<std::string>(read.strings.begin(), read.strings.end()), strings);
    }
}

struct FaultCase {
    const char* name;
    std::string dump;
    // All count from 1, strings within their section. String 0 means the fault concerns the
    // section or its head and not one string.
    std::uint64_t line, section;
    std::uint32_t string;
    const char* why;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

// The script: section 1 holds "one" (line 3) and "two" (line 5), section 2 nothing (head
// on line 10), section 3 "three" (head on line 15, string on line 17); the dump ends on
// line 22.
const std::vector<Block> script = {{"one", "two"}, {}, {"three"}};

// Only the first match is replaced, so `from` must be long enough to pick out the right place. It
// must also occur: replace() throws std::out_of_range when given npos.
std::string edited(const std::string& from, const std::string& to) {
    std::string dump = fixtures::dump_of(script);
    const std::size_t at = dump.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return dump.replace(at, from.size(), to);
}

class DumpReaderFault : public testing::TestWithParam<FaultCase> {};

TEST_P(DumpReaderFault, NamesLineSectionAndString) {
    const FaultCase& c = GetParam();
    const dumpers::ReadDump read = Script(script).read(c.dump);
    ASSERT_TRUE(read.fault);
    // A fault leaves no partial result, even when only section 3 is broken and the strings before
    // it fit.
    EXPECT_TRUE(read.strings.empty());
    EXPECT_EQ(read.fault->line, c.line);
    EXPECT_EQ(read.fault->section, c.section);
    EXPECT_EQ(read.fault->string, c.string);
    EXPECT_EQ(read.fault->why, c.why);
}

INSTANTIATE_TEST_SUITE_P(
    Dumps, DumpReaderFault,
    testing::Values(
        FaultCase{"first_head_broken", edited("[FILE 1]\n\n", "[FILE 1]\n"), 1, 1, 0,
                  "\"[FILE 1]\" and a blank line expected at the start of the dump"},
        FaultCase{"section_missing", edited("\n\n\n[FILE 3]\n\n<start>three<end>\n\n", ""), 10, 3, 0,
                  "\"[FILE 3]\" not found after section 2, which begins here; the script has 3 sections"},
        FaultCase{"section_added", fixtures::dump_of(script) + "[FILE 4]\n\n\n\n\n", 22, 4, 0,
                  "the script has only 3 sections"},
        FaultCase{"end_stripped", edited("three<end>\n\n\n\n\n", "three<end>\n"), 18, 3, 0,
                  "the dump does not end with the three newlines that close its last section"},
        FaultCase{"end_marker_broken", edited("one<end>", "one<ende>"), 3, 1, 1,
                  "its end is not found (\"<end>\", a blank line and the next \"<start>\"): the script's section 1 has "
                  "2 strings"},
        // The first string whose end is missing is named, not the section's last.
        FaultCase{"every_end_marker_broken", edited("one<end>\n\n<start>two<end>", "one<ende>\n\n<start>two<ende>"), 3,
                  1, 1,
                  "its end is not found (\"<end>\", a blank line and the next \"<start>\"): the script's section 1 has "
                  "2 strings"},
        FaultCase{"string_missing", edited("<start>two<end>\n\n", ""), 3, 1, 1,
                  "its end is not found (\"<end>\", a blank line and the next \"<start>\"): the script's section 1 has "
                  "2 strings"},
        FaultCase{"string_added", edited("two<end>\n\n", "two<end>\n\n<start>extra<end>\n\n"), 3, 1, 1,
                  "cannot tell where it ends: \"<end>\", a blank line and \"<start>\" appear more often than its "
                  "section's 2 strings need"},
        FaultCase{"start_marker_broken", edited("<start>three", "<star>three"), 17, 3, 1, "\"<start>\" expected"},
        FaultCase{"last_end_marker_broken", edited("three<end>", "three<en>"), 19, 3, 1,
                  "\"<end>\" and a blank line expected at the end of the section"},
        FaultCase{"text_in_empty_section", edited("[FILE 2]\n\n", "[FILE 2]\n\nstray"), 12, 2, 0,
                  "the script's block has no strings, but the section holds text"},
        FaultCase{"zero_byte", edited("two", std::string("t\0o", 3)), 5, 1, 2,
                  "holds a 0 byte, where the string would end"},
        FaultCase{"head_inside_a_string", edited("three<end>", "three<end>\n\n\n\n\n[FILE 3]\n\n<start>x<end>"), 22, 3,
                  0, "\"[FILE 3]\" appears more than once (also at line 15): cannot tell where section 2 ends"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DumpReaderTest, ScriptWithoutSectionsWantsAnEmptyDump) {
    const Script none({});
    EXPECT_FALSE(none.read("").fault);
    // With no sections there is nothing a newline could close, so even one on its own is a fault.
    const dumpers::ReadDump read = none.read("\n");
    ASSERT_TRUE(read.fault);
    EXPECT_EQ(read.fault->why, "the script has no sections, but the dump is not empty");
}

// Line ends are undone only if every LF follows a CR: one bare LF leaves them all as they are, and
// a lone CR does not count. When they are undone, a CR LF inside a string becomes LF as well, as
// in "a\r\nb". The byte order mark is handled separately, so either change can occur without the
// other.
TEST(EditorChangesTest, UndoesAByteOrderMarkAndCrlfThroughout) {
    const struct {
        const char* name;
        std::string text, undone;
        bool byte_order_mark, crlf;
    } cases[] = {
        {"as dumped", "[FILE 1]\n\n<start>a\r\nb<end>\n\n\n\n\n", "[FILE 1]\n\n<start>a\r\nb<end>\n\n\n\n\n", false,
         false},
        {"crlf", "[FILE 1]\r\n\r\n<start>a\r\nb<end>\r\n\r\n", "[FILE 1]\n\n<start>a\nb<end>\n\n", false, true},
        {"bom", "\xEF\xBB\xBF[FILE 1]\n\n", "[FILE 1]\n\n", true, false},
        {"both", "\xEF\xBB\xBF[FILE 1]\r\n\r\n", "[FILE 1]\n\n", true, true},
        {"one bare lf", "[FILE 1]\r\n\n", "[FILE 1]\r\n\n", false, false},
        {"no line end", "\r", "\r", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // undo_editor changes its argument in place, so it gets a copy and the const case stays
        // intact.
        std::string text = c.text;
        const dumpers::EditorChanges changes = dumpers::undo_editor(text);
        EXPECT_EQ(text, c.undone);
        EXPECT_EQ(changes.byte_order_mark, c.byte_order_mark);
        EXPECT_EQ(changes.crlf, c.crlf);
    }
}

}  // namespace
