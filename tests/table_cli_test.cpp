// --table end to end: a dump made through a character table, edited in UTF-8 and put back,
// gives the edited text when dumped again; unchanged, it gives the script's own bytes; what
// the table cannot encode or would read back as another text, a table that cannot be read,
// and the table as the output, write nothing.
#include <cstdio>
#include <filesystem>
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

// Shift-JIS style codes, a line break, and "AB" both as two codes and as one: the script
// stores it as two, which the table would encode as one.
const std::string table = "# test table\n41=A\n42=B\n8141=AB\n82A0=\xE3\x81\x82\n82A2=\xE3\x81\x84\n*FE\n/00=[end]\n";
const std::vector<Block> script = {{"\x82\xA0\x82\xA2", "AB",
                                    "\x01\xFE"
                                    "A"},
                                   {"A"}};
const std::vector<Block> shown = {{"\xE3\x81\x82\xE3\x81\x84", "AB", "<$01>\nA"}, {"A"}};

class TableCli : public testing::TestWithParam<Tools> {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::write_file(dir_ / "table.tbl", table));
        ASSERT_TRUE(fixtures::write_file(dir_ / input(), original_));
        const support::Run dumped = run(GetParam().dumper, {"--table", "table.tbl", input()});
        ASSERT_EQ(dumped.status, 0) << dumped.err;
        ASSERT_EQ(dumped.err, "");
        ASSERT_EQ(support::read_file(dir_ / "event.txt"), fixtures::dump_of(shown));
    }
    std::string input() const { return std::string("event") + GetParam().extension; }
    support::Run run(const char* program, const std::vector<std::string>& arguments) const {
        return support::run_program(program, arguments, {dir_.path()});
    }
    support::TempDir dir_;
    std::string original_ = GetParam().make(script, fixtures::BlockLayout::reversed);
};

TEST_P(TableCli, UnchangedDumpGivesTheScript) {
    const support::Run inserted = run(GetParam().inserter, {input(), "--table", "table.tbl"});
    EXPECT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_EQ(inserted.out, "0 strings changed: 0 in place, 0 moved; the file grew by 0 bytes\n");
    EXPECT_EQ(support::read_file(dir_ / (std::string("event.new") + GetParam().extension)), original_);
}

TEST_P(TableCli, EditedTextDumpsAgainAsEdited) {
    const std::vector<Block> edited = {{"\xE3\x81\x82\xE3\x81\x84", "BA", "<$01>\nA"}, {"AB"}};
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", fixtures::saved_with_crlf(fixtures::dump_of(edited))));
    const support::Run inserted = run(GetParam().inserter, {"--table", "table.tbl", input()});
    EXPECT_EQ(inserted.status, 0) << inserted.err;
    EXPECT_EQ(inserted.out, "section 1, string 2  in place\nsection 2, string 1  moved to byte " +
                                std::to_string(original_.size()) +
                                "\n2 strings changed: 1 in place, 1 moved; the file grew by 3 bytes\n");
    const std::string output = std::string("event.new") + GetParam().extension;
    // "AB" typed anew is encoded by the longest match: one code.
    EXPECT_EQ(support::read_file(dir_ / output).substr(original_.size()), "\x81\x41" + std::string(1, '\0'));
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::u8path(dir_ / "event.txt")));
    ASSERT_EQ(run(GetParam().dumper, {"--table", "table.tbl", output}).status, 0);
    EXPECT_EQ(support::read_file(dir_ / "event.new.txt"), fixtures::dump_of(edited));
}

TEST_P(TableCli, UnencodableCharacterWritesNothing) {
    std::string dump = fixtures::dump_of(shown);
    dump.replace(dump.find("AB<end>"), 2, "A\xE2\x82\xAC");
    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", dump));
    const support::Run inserted = run(GetParam().inserter, {"--table", "table.tbl", input()});
    EXPECT_EQ(inserted.status, 2);
    EXPECT_EQ(inserted.out, "");
    EXPECT_EQ(inserted.err, std::string(GetParam().inserter_name) +
                                ": \"event.txt\": line 5: section 1, string 2: holds U+20AC \"\xE2\x82\xAC\", "
                                "which the character table cannot encode\n");
    EXPECT_EQ(support::list_tree(dir_.path()).size(), 3u);
}

TEST_P(TableCli, UnreadableTableWritesNothing) {
    ASSERT_TRUE(fixtures::write_file(dir_ / "bad.tbl", "41=A\n41=B\n"));
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::u8path(dir_ / "event.txt")));
    const support::Run dumped = run(GetParam().dumper, {"--table", "bad.tbl", input()});
    EXPECT_EQ(dumped.status, 2);
    EXPECT_EQ(dumped.out, "");
    EXPECT_NE(dumped.err.find(": \"bad.tbl\": line 2: its bytes have an entry already, at line 1\n"), std::string::npos)
        << dumped.err;
    EXPECT_EQ(support::list_tree(dir_.path()).size(), 3u);
}

// A typed text whose bytes would read back as another is refused, at --check too, where no
// other choice of entries reads back: with FF=[wait] and FF41=[name], FF then 41 is
// "[name]", however "[wait]A" is typed.
TEST_P(TableCli, TextThatWouldReadAsAnotherWritesNothing) {
    ASSERT_TRUE(fixtures::write_file(dir_ / "wait.tbl", table + "FF=[wait]\nFF41=[name]\n"));
    const struct {
        const char* typed;
        const char* why;
    } cases[] = {
        {"B[wait]A",
         "\"B[wait]A\" cannot be written so that it reads back: at character 2, \"[wait]A\" would "
         "read as \"[name]\""},
        {"<$FF>A",
         "\"<$FF>A\" cannot be written so that it reads back: at character 1, \"<$FF>A\" would read "
         "as \"[name]\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        std::string dump = fixtures::dump_of(shown);
        dump.replace(dump.find("AB<end>"), 2, c.typed);
        ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", dump));
        const support::Run inserted =
            support::check_then_run(GetParam().inserter, {"--table", "wait.tbl", input()}, dir_.path());
        EXPECT_EQ(inserted.status, 2);
        EXPECT_EQ(inserted.out, "");
        EXPECT_EQ(inserted.err, std::string(GetParam().inserter_name) +
                                    ": \"event.txt\": line 5: section 1, string 2: " + c.why + "\n");
        EXPECT_EQ(support::list_tree(dir_.path()).size(), 4u);
    }
}

// The table is read by the run, as the script and the dump are: no output takes its place,
// neither the inserter's (at --check too) nor the dump the dumper would write beside the
// script.
TEST_P(TableCli, TableIsNeverAnOutput) {
    const std::string inserter = GetParam().inserter_name;
    const support::Run inserted =
        support::check_then_run(GetParam().inserter, {"--table", "table.tbl", input(), "table.tbl"}, dir_.path());
    EXPECT_EQ(inserted.status, 2);
    EXPECT_EQ(inserted.out, "");
    EXPECT_EQ(inserted.err, inserter + ": \"table.tbl\": cannot write: is the input file being read\n");
    EXPECT_EQ(support::read_file(dir_ / "table.tbl"), table);
    // Under another name, a hard link: the same file.
    std::error_code linked;
    std::filesystem::create_hard_link(std::filesystem::u8path(dir_ / "table.tbl"),
                                      std::filesystem::u8path(dir_ / "linked.tbl"), linked);
    if (!linked) {
        const support::Run through_link = run(GetParam().inserter, {"--table", "table.tbl", input(), "linked.tbl"});
        EXPECT_EQ(through_link.status, 2);
        EXPECT_EQ(through_link.err, inserter + ": \"linked.tbl\": cannot write: is the input file being read\n");
        EXPECT_EQ(support::read_file(dir_ / "table.tbl"), table);
        ASSERT_TRUE(std::filesystem::remove(std::filesystem::u8path(dir_ / "linked.tbl")));
    }

    ASSERT_TRUE(fixtures::write_file(dir_ / "event.txt", table));
    const support::Run dumped = run(GetParam().dumper, {"--table", "event.txt", input()});
    EXPECT_EQ(dumped.status, 2);
    EXPECT_EQ(dumped.out, "");
    EXPECT_EQ(dumped.err,
              std::string(GetParam().dumper_name) + ": \"event.txt\": cannot create: is the input file being read\n");
    EXPECT_EQ(support::read_file(dir_ / "event.txt"), table);
    EXPECT_EQ(support::list_tree(dir_.path()).size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Tools, TableCli, testing::Values(bin, ctd),
                         [](const testing::TestParamInfo<Tools>& c) { return std::string(c.param.name); });

// A table's memory follows its file: at most 4 times its size, plus 1 MiB for what every
// table has (the shortcut of each two bytes), over the same run with no table. One long
// text, whose every byte once took a node of its own, and the size of a full two-byte
// table (a CJK character for each code).
TEST(TableMemoryCli, TableTakesAtMostFourTimesItsFile) {
    SKIP_UNLESS_SUPPORTED(peak_memory);
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", fixtures::make_bin({{"A"}})));
    std::string two_byte = "41=A\n";
    for (std::uint32_t i = 0; i < 7000; ++i) {
        const std::uint32_t code = 0x8140 + i / 188 * 256 + i % 188, point = 0x4E00 + i;  // CJK, 3 bytes in UTF-8
        char line[32];
        std::snprintf(line, sizeof line, "%04X=%c%c%c\n", static_cast<unsigned>(code), 0xE0 | point >> 12,
                      0x80 | (point >> 6 & 63), 0x80 | (point & 63));
        two_byte += line;
    }
    const struct {
        const char* name;
        std::string file;
    } tables[] = {
        {"long.tbl", "41=A\n42=" + std::string(20'000'000, 'x') + "\n"},
        {"two-byte.tbl", two_byte},
    };
    // A run's peak memory is its own plus what the system adds now and then (pages touched
    // ahead, a loaded machine): the least of a few runs is the program's.
    const auto least_peak = [&](const std::vector<std::string>& arguments, support::Run& last) {
        long least = -1;
        for (int run = 0; run < 3; ++run) {
            last = support::run_program(BINDUMP, arguments, {dir.path()});
            if (last.max_rss_kib >= 0 && (least < 0 || last.max_rss_kib < least)) least = last.max_rss_kib;
        }
        return least;
    };
    support::Run none;
    const long none_kib = least_peak({"s.bin"}, none);
    ASSERT_EQ(none.status, 0) << none.err;
    ASSERT_GT(none_kib, 0);  // told, where peak memory is supported
    for (const auto& measured : tables) {
        SCOPED_TRACE(measured.name);
        ASSERT_TRUE(fixtures::write_file(dir / measured.name, measured.file));
        support::Run run;
        const long table_kib = least_peak({"--table", measured.name, "s.bin"}, run);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(support::read_file(dir / "s.txt"), fixtures::dump_of({{"A"}}));
        EXPECT_LE(table_kib, none_kib + static_cast<long>(4 * measured.file.size() / 1024) + 1024);
    }
}

}  // namespace
