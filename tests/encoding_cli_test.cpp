// --encoding end to end: a script's strings in a code page dump as UTF-8 (bytes the page
// does not map as "<$XX>"), go back byte for byte unchanged, and edited are written in the
// page and dump again as edited; what the page cannot encode, or what would read back as
// other text, writes nothing, at --check too.
#include <filesystem>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"
#include "script_tools.hpp"

namespace {

using fixtures::Block;

using Tools = support::ScriptTools;
const Tools& bin = support::bin_tools;
const Tools& ctd = support::ctd_tools;

// Kana, kanji (one with 5C as its second byte), half-width katakana, "≒" in its NEC row 13
// form (87 90; its lowest form is 81 E0), bytes code page 932 does not map (the pair 85 40,
// A0 and FD alone), CR LF, and "<$" as ASCII.
const std::vector<Block> shift_jis_script = {{"\x82\xA0\x82\xA2", "\x93\xFA\x96\x7B\x95\x5C", "\xB1\xB2 ok"},
                                             {"\x87\x90\x87\x40", "\x85\x40\xA0\xFD\r\n", "a<$b"}};
const std::vector<Block> shift_jis_shown = {
    {"\xE3\x81\x82\xE3\x81\x84", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xA1\xA8", "\xEF\xBD\xB1\xEF\xBD\xB2 ok"},
    {"\xE2\x89\x92\xE2\x91\xA0", "<$85>@<$A0><$FD>\r\n", "a<<$24>b"}};

class EncodingCli : public testing::TestWithParam<Tools> {
protected:
    std::string input() const { return std::string("event") + GetParam().extension; }
    std::string output() const { return std::string("event.new") + GetParam().extension; }
    support::Run run(const char* program, const std::vector<std::string>& arguments) const {
        return support::run_program(program, arguments, {dir_.path()});
    }
    // The script written and dumped through `encoding`, the dump checked against `shown`.
    void dump(const std::vector<Block>& script, const char* encoding, const std::vector<Block>& shown) {
        original_ = GetParam().make(script, fixtures::BlockLayout::reversed);
        ASSERT_TRUE(fixtures::write_file(dir_ / input(), original_));
        const support::Run dumped = run(GetParam().dumper, {"--encoding", encoding, input()});
        ASSERT_EQ(dumped.status, 0) << dumped.err;
        ASSERT_EQ(dumped.err, "");
        ASSERT_EQ(support::read_file(dir_ / "event.txt"), fixtures::dump_of(shown));
    }
    // The dump replaced by `edited`, inserted through `encoding`: refused with `error`, with
    // nothing written, by the run and by --check alike.
    void refused(const std::vector<Block>& edited, const char* encoding, const std::string& error) {
        ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", fixtures::dump_of(edited)));
        for (const bool check : {false, true}) {
            std::vector<std::string> arguments = {"--encoding", encoding, input()};
            if (check) arguments.push_back("--check");
            const support::Run inserted = run(GetParam().inserter, arguments);
            EXPECT_EQ(inserted.status, 2);
            EXPECT_EQ(inserted.out, check ? "nothing written (--check)\n" : "");
            EXPECT_EQ(inserted.err, std::string(GetParam().inserter_name) + ": \"event.txt\": " + error);
            EXPECT_EQ(support::list_tree(dir_.path()).size(), 2u);
        }
    }
    support::TempDir dir_;
    std::string original_;
};

TEST_P(EncodingCli, ShiftJisUnchangedDumpGivesTheScript) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    dump(shift_jis_script, "shift_jis", shift_jis_shown);
    const support::Run inserted = run(GetParam().inserter, {input(), "--encoding", "sjis"});
    EXPECT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_EQ(inserted.out, "0 strings changed: 0 in place, 0 moved; the file grew by 0 bytes\n");
    EXPECT_EQ(support::read_file(dir_ / output()), original_);
}

TEST_P(EncodingCli, ShiftJisEditGoesInInThePageAndDumpsBack) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    dump(shift_jis_script, "cp932", shift_jis_shown);
    std::vector<Block> edited = shift_jis_shown;
    edited[0][2] = "\xEF\xBD\xB6 \xE2\x89\x92";                                // "ｶ ≒"
    edited[1][1] = "\xE8\xA1\xA8<$85>\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // "表<$85>", "日本語"
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", fixtures::saved_with_crlf(fixtures::dump_of(edited))));
    const support::Run inserted = run(GetParam().inserter, {"--encoding", "shift_jis", input()});
    EXPECT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_EQ(inserted.out, "section 1, string 3  in place\nsection 2, string 2  moved to byte " +
                                std::to_string(original_.size()) +
                                "\n2 strings changed: 1 in place, 1 moved; the file grew by 11 bytes\n");
    // "≒" in its lowest form; the CR LF typed is the line break LF, as the dump showed it.
    const std::string script = support::read_file(dir_ / output());
    EXPECT_NE(script.find(std::string("\xB6 \x81\xE0\0", 5)), std::string::npos);
    EXPECT_EQ(script.substr(original_.size()), std::string("\x95\x5C\x85\n\x93\xFA\x96\x7B\x8C\xEA\0", 11));
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::u8path(dir_ / "event.txt")));
    ASSERT_EQ(run(GetParam().dumper, {"--encoding", "shift_jis", output()}).status, 0);
    EXPECT_EQ(support::read_file(dir_ / "event.new.txt"), fixtures::dump_of(edited));
}

TEST_P(EncodingCli, ShiftJisRefusesWhatThePageCannotWrite) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    dump(shift_jis_script, "shift_jis", shift_jis_shown);
    std::vector<Block> edited = shift_jis_shown;
    edited[0][1] = "caf\xC3\xA9";
    refused(edited, "shift_jis",
            "line 5: section 1, string 2: holds U+00E9 \"\xC3\xA9\", which the code page Shift-JIS (code page 932) "
            "cannot encode\n");
    // 81 typed as a byte and "@" after it read back as a pair.
    edited = shift_jis_shown;
    edited[1][2] = "<$81>@";
    refused(edited, "shift_jis",
            "line 19: section 2, string 3: \"<$81>@\" cannot be written so that it reads back: at character 1, "
            "\"<$81>@\" would read as \"\xE3\x80\x80\"\n");
}

TEST_P(EncodingCli, LatinPagesReadAndWriteTheirBytes) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    struct Page {
        const char* name;
        std::vector<Block> shown;
        std::string edit, bytes;  // typed, and written
    };
    const std::vector<Block> script = {{"caf\xE9", "\x80\x81\x9F"}};
    const Page pages[] = {
        {"latin1", {{"caf\xC3\xA9", "\xC2\x80\xC2\x81\xC2\x9F"}}, "na\xC3\xAFve \xC3\xBF", "na\xEFve \xFF"},
        {"windows-1252", {{"caf\xC3\xA9", "\xE2\x82\xAC\xC2\x81\xC5\xB8"}}, "\xE2\x80\x9Cok\xE2\x80\x9D", "\x93ok\x94"},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        dump(script, page.name, page.shown);
        std::vector<Block> edited = page.shown;
        edited[0][0] = page.edit;
        ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", fixtures::dump_of(edited)));
        const support::Run inserted = run(GetParam().inserter, {"--encoding", page.name, input()});
        EXPECT_EQ(inserted.status, 0) << inserted.err;
        const std::string script_out = support::read_file(dir_ / output());
        EXPECT_NE(script_out.find(page.bytes + '\0'), std::string::npos);
        ASSERT_TRUE(std::filesystem::remove(std::filesystem::u8path(dir_ / output())));
        ASSERT_TRUE(std::filesystem::remove(std::filesystem::u8path(dir_ / "event.txt")));
    }
    // "€" is no character of Latin-1.
    dump(script, "latin1", pages[0].shown);
    std::vector<Block> edited = pages[0].shown;
    edited[0][0] = "\xE2\x82\xAC";
    refused(edited, "latin1",
            "line 3: section 1, string 1: holds U+20AC \"\xE2\x82\xAC\", which the code page Latin-1 (ISO 8859-1) "
            "cannot encode\n");
}

// The table's entries are read first; the code page reads the bytes they leave free, and a
// pair whose lead byte is an entry is the entry and a byte after it.
TEST_P(EncodingCli, TableEntriesComeBeforeThePage) {
    SKIP_UNLESS_SUPPORTED(code_pages);
    ASSERT_TRUE(fixtures::write_file(dir_ / "names.tbl", "FD=[wait]\n93=[lead]\n82A0=[a]\n"));
    original_ = GetParam().make({{"\x82\xA0\x82\xA2\xFD\x93\x41\x96\x7B"}}, fixtures::BlockLayout::reversed);
    ASSERT_TRUE(fixtures::write_file(dir_ / input(), original_));
    const support::Run dumped = run(GetParam().dumper, {"--encoding", "shift_jis", "--table", "names.tbl", input()});
    ASSERT_EQ(dumped.status, 0) << dumped.err;
    const std::vector<Block> shown = {{"[a]\xE3\x81\x84[wait][lead]A\xE6\x9C\xAC"}};
    EXPECT_EQ(support::read_file(dir_ / "event.txt"), fixtures::dump_of(shown));
    const std::vector<Block> edited = {{"\xE3\x81\x84[a][wait]\xE6\x9C\xAC"}};
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", fixtures::dump_of(edited)));
    const support::Run inserted =
        run(GetParam().inserter, {"--table", "names.tbl", "--encoding", "shift_jis", input()});
    EXPECT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_NE(support::read_file(dir_ / output()).find(std::string("\x82\xA2\x82\xA0\xFD\x96\x7B\0", 8)),
              std::string::npos);
    // With the page too, the table file is one the run reads: no output replaces it.
    const support::Run over_table =
        run(GetParam().inserter, {"--table", "names.tbl", "--encoding", "shift_jis", input(), "names.tbl"});
    EXPECT_EQ(over_table.status, 2);
    EXPECT_EQ(over_table.err,
              std::string(GetParam().inserter_name) + ": \"names.tbl\": cannot write: is the input file being read\n");
    EXPECT_EQ(support::read_file(dir_ / "names.tbl"), "FD=[wait]\n93=[lead]\n82A0=[a]\n");
}

TEST_P(EncodingCli, UnknownCodePageIsRefused) {
    ASSERT_TRUE(fixtures::write_file(dir_ / input(), GetParam().make({{"a"}}, fixtures::BlockLayout::reversed)));
    for (const char* program : {GetParam().dumper, GetParam().inserter}) {
        const support::Run refused = run(program, {"--encoding", "utf-7", input()});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.out, "");
        EXPECT_NE(refused.err.find(": --encoding \"utf-7\": not a code page known here; the names are shift_jis, "
                                   "sjis, cp932, euc-jp, latin1, iso-8859-1, windows-1250, cp1250, windows-1251, "
                                   "cp1251, windows-1252, cp1252\n"),
                  std::string::npos)
            << refused.err;
        EXPECT_EQ(support::list_tree(dir_.path()).size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, EncodingCli, testing::Values(bin, ctd),
                         [](const testing::TestParamInfo<Tools>& c) { return std::string(c.param.name); });

}  // namespace
