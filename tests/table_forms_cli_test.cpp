// The tables translators bring, end to end: each form through the dumper, the inserter on
// the unchanged dump (the script byte for byte), an edit, and the dumper again (the edit as
// typed); and the refusals of what cannot be read or encoded, with their messages. Every
// table is made here, as translators' tools save them: two-byte Japanese tables in
// Shift-JIS and UTF-16, one-byte Latin tables, multi-byte entries, comments, placeholders.
#include <filesystem>
#include <algorithm>
#include <gtest/gtest.h>

#include "check_run.hpp"
#include "fixtures.hpp"
#include "process.hpp"
#include "script_tools.hpp"

namespace {

using fixtures::Block;

using Tools = support::ScriptTools;
const Tools& bin = support::bin_tools;
const Tools& ctd = support::ctd_tools;

// UTF-8 text (of the Basic Multilingual Plane) as UTF-16 with its byte-order mark.
std::string utf16_of(std::string_view utf8, bool little_endian) {
    std::string file = little_endian ? "\xFF\xFE" : "\xFE\xFF";
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        unsigned point = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (std::size_t i = 1; i < length; ++i) point = point << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        at += length;
        const char high = static_cast<char>(point >> 8), low = static_cast<char>(point & 0xFF);
        file += little_endian ? std::string{low, high} : std::string{high, low};
    }
    return file;
}

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Japanese in UTF-8 and in Shift-JIS.
const std::string a_utf8 = "\xE3\x81\x82", i_utf8 = "\xE3\x81\x84", kanji_utf8 = "\xE4\xBA\x9C",
                  space_utf8 = "\xE3\x80\x80";
const std::string a_sjis = "\x82\xA0", i_sjis = "\x82\xA2", kanji_sjis = "\x88\x9F", space_sjis = "\x81\x40";

// A two-byte Japanese table with comments, the kanji held twice by the font (889F and
// 9AA0: written as the first), a placeholder and an end token for 00; `japanese` in the
// table's own text, Shift-JIS or UTF-8.
std::string japanese_table(bool shift_jis) {
    const auto j = [shift_jis](const std::string& sjis, const std::string& utf8) { return shift_jis ? sjis : utf8; };
    return "# made on a Japanese system\n# kana\n82A0=" + j(a_sjis, a_utf8) + "\n82A2=" + j(i_sjis, i_utf8) +
           "\n8140=" + j(space_sjis, space_utf8) + "\n# the kanji, twice\n889F=" + j(kanji_sjis, kanji_utf8) +
           "\n9AA0=" + j(kanji_sjis, kanji_utf8) + "\n8150\n41=A\n42=B\n*0A\n00=<end>\n";
}

struct FormCase {
    const char* name;
    std::string table;
    std::vector<std::string> options;  // after "--table table.tbl"
    std::vector<Block> script;         // the strings' bytes
    std::vector<Block> shown;          // their dump
    std::vector<Block> typed;          // an edit
    std::vector<Block> dumped_again;   // the dump of what the edit wrote
};
void PrintTo(const FormCase& c, std::ostream* out) { *out << c.name; }

const std::vector<FormCase> form_cases() {
    const std::string two_kanji = kanji_sjis + "\x9A\xA0";
    const std::vector<Block> japanese_script = {{a_sjis + two_kanji + "\x0A" + "A", "B" + space_sjis}};
    const std::vector<Block> japanese_shown = {{a_utf8 + kanji_utf8 + kanji_utf8 + "\nA", "B" + space_utf8}};
    const std::vector<Block> japanese_typed = {{a_utf8 + kanji_utf8 + kanji_utf8 + "\nA", kanji_utf8 + i_utf8 + "B"}};
    // The Latin table with a labelled line break: typed as its label and the break, the
    // label alone, or the break alone.
    const std::string latin =
        "\xEF\xBB\xBF# Latin-1 font\r\n20= \r\n41=A\r\n42=B\r\n61=a\r\nE9=\xC3\xA9\r\n01\r\n02=\r\n"
        "*7E=<nl>\r\n/FF=[end]\r\n";
    return {
        FormCase{"ShiftJisTable",
                 japanese_table(true),
                 {"--table-encoding", "shift_jis"},
                 japanese_script,
                 japanese_shown,
                 japanese_typed,
                 japanese_typed},
        FormCase{"Utf16LittleEndianTable",
                 utf16_of(japanese_table(false), true),
                 {},
                 japanese_script,
                 japanese_shown,
                 japanese_typed,
                 japanese_typed},
        FormCase{"Utf16BigEndianTable",
                 utf16_of(japanese_table(false), false),
                 {},
                 japanese_script,
                 japanese_shown,
                 japanese_typed,
                 japanese_typed},
        FormCase{"LatinTableWithLabelledBreak",
                 latin,
                 {},
                 {{"A\x7E"
                   "B\xE9\x01",
                   "a\xFF"}},
                 {{"A<nl>\nB\xC3\xA9<$01>", "a[end]"}},
                 {{"A<nl>B \xC3\xA9<nl>\na", "a\nB"}},
                 {{"A<nl>\nB \xC3\xA9<nl>\na", "a<nl>\nB"}}},
        // Two-byte line breaks typed as line ends alone: the dump is shorter than the script.
        FormCase{"TwoByteBreaksTypedAlone",
                 "41=A\n*FFFE=[br]\n",
                 {},
                 {{repeated("\xFF\xFE", 30) + "A"}},
                 {{repeated("[br]\n", 30) + "A"}},
                 {{repeated("\n", 30) + "AA"}},
                 {{repeated("[br]\n", 30) + "AA"}}},
        // Multi-byte entries, in UTF-8 with CR LF; where the longest text leads nowhere
        // ("abc" after "ab"), another split.
        FormCase{"MultiByteEntries",
                 "F0A0=[name]\r\nF1=[wait]\r\n41=A\r\n01=ab\r\n02=bc\r\n03=a\r\n",
                 {},
                 {{"\xF0\xA0\x41", "\x01"}},
                 {{"[name]A", "ab"}},
                 {{"[wait]A[name]", "abc"}},
                 {{"[wait]A[name]", "abc"}}},
    };
}

class TableFormCli : public testing::TestWithParam<std::tuple<Tools, FormCase>> {
protected:
    const Tools& tools() const { return std::get<0>(GetParam()); }
    const FormCase& form() const { return std::get<1>(GetParam()); }
    std::vector<std::string> with_table(const std::string& path) const {
        std::vector<std::string> arguments = {"--table", "table.tbl"};
        arguments.insert(arguments.end(), form().options.begin(), form().options.end());
        arguments.push_back(path);
        return arguments;
    }
    support::Run run(const char* program, const std::vector<std::string>& arguments) const {
        return support::run_program(program, arguments, {dir_.path()});
    }
    support::TempDir dir_;
};

TEST_P(TableFormCli, RoundTripsAndTakesAnEdit) {
    const auto& options = form().options;
    if (std::find(options.begin(), options.end(), "--table-encoding") != options.end()) {
        SKIP_UNLESS_SUPPORTED(code_pages);
    }
    const std::string input = std::string("event") + tools().extension;
    const std::string output = std::string("event.new") + tools().extension;
    const std::string script = tools().make(form().script, fixtures::BlockLayout::reversed);
    ASSERT_TRUE(fixtures::write_file(dir_ / "table.tbl", form().table));
    ASSERT_TRUE(fixtures::write_file(dir_ / input, script));
    const support::Run dumped = run(tools().dumper, with_table(input));
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    EXPECT_EQ(dumped.err, "");
    EXPECT_EQ(support::read_file(dir_ / "event.txt"), fixtures::dump_of(form().shown));

    const support::Run unchanged = run(tools().inserter, with_table(input));
    EXPECT_EQ(unchanged.status, 0) << unchanged.err;
    EXPECT_EQ(support::read_file(dir_ / output), script);

    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", fixtures::dump_of(form().typed)));
    const support::Run inserted = run(tools().inserter, with_table(input));
    ASSERT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_EQ(inserted.err, "");
    ASSERT_EQ(run(tools().dumper, with_table(output)).status, 0);
    EXPECT_EQ(support::read_file(dir_ / "event.new.txt"), fixtures::dump_of(form().dumped_again));
    EXPECT_EQ(support::read_file(dir_ / "table.tbl"), form().table);
}

INSTANTIATE_TEST_SUITE_P(Forms, TableFormCli,
                         testing::Combine(testing::Values(bin, ctd), testing::ValuesIn(form_cases())),
                         [](const testing::TestParamInfo<std::tuple<Tools, FormCase>>& c) {
                             return std::string(std::get<0>(c.param).name) + "_" + std::get<1>(c.param).name;
                         });

class TableFormRefusal : public testing::TestWithParam<Tools> {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::write_file(dir_ / input(),
                                         GetParam().make({{"AB", "BA"}, {"A"}}, fixtures::BlockLayout::reversed)));
    }
    std::string input() const { return std::string("event") + GetParam().extension; }
    support::TempDir dir_;
};

// A table that cannot be read as given, and an encoding not known: status 2, nothing written.
TEST_P(TableFormRefusal, TableNotReadAsGiven) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    const std::string known =
        "shift_jis, sjis, cp932, euc-jp, latin1, iso-8859-1, windows-1250, cp1250, "
        "windows-1251, cp1251, windows-1252, cp1252";
    std::string escaped_ones;  // 80 bytes 01, as a message quotes them
    for (int i = 0; i < 80; ++i) escaped_ones += "\\x01";
    const struct {
        const char* name;
        std::string table;
        std::vector<std::string> options;
        std::string why;
    } cases[] = {
        {"shift_jis without the option",
         japanese_table(true),
         {},
         "\"table.tbl\": line 3: not UTF-8; if the table was saved as Shift-JIS, add --table-encoding shift_jis"},
        {"an encoding not known",
         japanese_table(true),
         {"--table-encoding", "klingon"},
         "--table-encoding \"klingon\": not an encoding known here; the known ones are " + known},
        {"a binary file",
         "41=A\n" + std::string(3000, '\x01') + "=\n",
         {},
         "\"table.tbl\": line 2: \"" + escaped_ones + "\"... (3000 bytes) is not bytes written in hex digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fixtures::write_file(dir_ / "table.tbl", c.table));
        std::vector<std::string> arguments = {"--table", "table.tbl"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(input());
        for (const char* program : {GetParam().dumper, GetParam().inserter}) {
            const support::Run refused = support::run_program(program, arguments, {dir_.path()});
            EXPECT_EQ(refused.status, 2);
            EXPECT_EQ(refused.out, "");
            EXPECT_NE(refused.err.find(": " + c.why + "\n"), std::string::npos) << refused.err;
            EXPECT_EQ(support::list_tree(dir_.path()).size(), 2u);
        }
    }
}

// The encoding of a table not given.
TEST_P(TableFormRefusal, TableEncodingWithoutTable) {
    for (const char* program : {GetParam().dumper, GetParam().inserter}) {
        const support::Run refused =
            support::run_program(program, {"--table-encoding", "shift_jis", input()}, {dir_.path()});
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find(": --table-encoding: names the encoding of the table file; give the table with "
                                   "--table FILE\n"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(support::list_tree(dir_.path()).size(), 1u);
    }
}

// Every character the table cannot encode, in every string, in one run (at --check too).
TEST_P(TableFormRefusal, EveryUnencodableCharacterInOneRun) {
    ASSERT_TRUE(fixtures::write_file(dir_ / "table.tbl", "41=A\n42=B\n"));
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", fixtures::dump_of({{"AxB", "BA"}, {"A\xC3\xA9y"}})));
    const support::Run refused =
        support::check_then_run(GetParam().inserter, {"--table", "table.tbl", input()}, dir_.path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.out, "");
    const std::string tool = std::string(GetParam().inserter_name) + ": \"event.txt\": ";
    EXPECT_EQ(refused.err,
              tool + "line 3: section 1, string 1: holds U+0078 \"x\", which the character table cannot encode\n" +
                  tool +
                  "line 12: section 2, string 1: holds U+00E9 \"\xC3\xA9\", which the character table cannot encode\n" +
                  tool + "line 12: section 2, string 1: holds U+0079 \"y\", which the character table cannot encode\n" +
                  tool + "3 characters the character table cannot encode; nothing written\n");
    EXPECT_EQ(support::list_tree(dir_.path()).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Tools, TableFormRefusal, testing::Values(bin, ctd),
                         [](const testing::TestParamInfo<Tools>& c) { return std::string(c.param.name); });

}  // namespace
