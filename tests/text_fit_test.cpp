// The width table's reader, and changed strings' lines measured and wrapped: through a
// character table and a width table, or in characters.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "table_file.hpp"
#include "text_fit.hpp"
#include "width_table.hpp"

namespace {

// Reads a file that the caller expects to be sound. A fault fails the running test without
// stopping it, and the caller then gets a default-made table, so its later checks still run.
dumpers::WidthTable widths_of(std::string_view file) {
    dumpers::ReadWidths read = dumpers::read_widths(file);
    // The words after << are evaluated only when the expectation fails, that is when fault holds a
    // value, so it is never dereferenced empty.
    EXPECT_FALSE(read.fault) << read.fault->line << ": " << read.fault->why;
    return read.table ? std::move(*read.table) : dumpers::WidthTable();
}

TEST(WidthTableTest, ReadsOneAndTwoByteEntriesAndTheDefault) {
    // The byte order mark, the comment, the empty line, the line of blanks and the CR LF ends must
    // neither fault nor leak into an entry. 0a checks that hex digits may be lower case.
    const dumpers::WidthTable widths =
        widths_of("\xEF\xBB\xBF# a font\r\n41=6\r\n\r\n  \t\r\n8140=12\r\n0a=0\r\ndefault=8\r\n");
    EXPECT_EQ(widths.width_of("A"), 6u);
    EXPECT_EQ(widths.width_of("\x81\x40"), 12u);
    // A width of 0 is a width like another: the default of 8 must not take its place.
    EXPECT_EQ(widths.width_of("\n"), 0u);
    EXPECT_EQ(widths.width_of("B"), 8u);
    EXPECT_EQ(widths.width_of("\x81"), 8u);  // a pair's first byte is a byte of its own
    // Without a default line, a character that has no entry has no width at all.
    EXPECT_FALSE(widths_of("41=6\n").width_of("B"));
}

struct WidthsRefused {
    const char* name;
    std::string file;
    std::uint64_t line;
    std::string why;  // a part of the message
};
// gtest finds this by argument-dependent lookup; without it, a failure would show the case as a
// dump of its bytes.
void PrintTo(const WidthsRefused& c, std::ostream* os) { *os << c.name; }

class WidthTableRefusal : public testing::TestWithParam<WidthsRefused> {};

TEST_P(WidthTableRefusal, NamesTheLine) {
    const dumpers::ReadWidths read = dumpers::read_widths(GetParam().file);
    // An assertion, not an expectation: the checks below dereference fault.
    ASSERT_TRUE(read.fault);
    EXPECT_FALSE(read.table);
    EXPECT_EQ(read.fault->line, GetParam().line);
    EXPECT_NE(read.fault->why.find(GetParam().why), std::string::npos) << read.fault->why;
}

// The lambda at the end makes each case's name the suffix of its test's name, so names must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lines, WidthTableRefusal,
    testing::Values(WidthsRefused{"NoEquals", "# x\n41=6\n42 6\n", 3, "no \"=\" between the bytes and their width"},
                    WidthsRefused{"NotHex", "4G=6\n", 1, "\"4G\" is not bytes written in hex digits"},
                    WidthsRefused{"OddDigits", "414=6\n", 1, "odd number of hex digits"},
                    WidthsRefused{"NoBytes", "=6\n", 1, "no bytes"},
                    WidthsRefused{"NotANumber", "41=6\n42=six\n", 2, "\"six\" is not a width"},
                    WidthsRefused{"NoWidth", "41=\n", 1, "\"\" is not a width"},
                    WidthsRefused{"TooWide", "41=99999999\n", 1, "is not a width"},
                    WidthsRefused{"BytesTwice", "41=6\r\n42=6\r\n41=7\r\n", 3, "a width already, at line 1"},
                    WidthsRefused{"DefaultTwice", "default=6\n41=6\ndefault=7\n", 3, "given already, at line 1"},
                    WidthsRefused{"NotUtf8", "41=6\n\xFF=6\n", 2, "UTF-8"}),
    [](const testing::TestParamInfo<WidthsRefused>& c) { return c.param.name; });

// Shift-JIS style pairs for a font of 12-pixel CJK, a colour code of three bytes shown as
// one entry, a labelled line break and an end token.
const std::string character_table =
    "41=A\n42=B\n43=C\n20= \n8140=\xE3\x80\x80\n82A0=\xE3\x81\x82\n82A2=\xE3\x81\x84\n82A4=\xE3\x81\x86\n"
    "F001=<red>\n*7E=<nl>\n/FF=<box>\n";
// What has no line here takes the default, as <$01> does: "A<$01>" is 6 + 10 = 16 pixels. F001 is
// 0 wide, so "A<red>B" is 6 + 0 + 6 = 12.
const std::string width_table = "41=6\n42=6\n43=6\n20=4\n82A0=12\n82A2=12\n82A4=12\nF001=0\ndefault=10\n";
constexpr const char* a = "\xE3\x81\x82";  // three CJK characters, 12 pixels each
constexpr const char* i = "\xE3\x81\x84";
constexpr const char* u = "\xE3\x81\x86";

struct FitCase {
    const char* name;
    bool tables;  // through the character and width tables; else in characters
    // In the order width, lines, wrap; width() and lines() below leave the other limit as nullopt.
    dumpers::FitLimits limits;
    std::string typed;
    std::string put_in;                                        // empty: the typed text
    // In the order they are made. The position is an offset in the typed text: in "ABC\nAB\nABCD"
    // the last line starts at 4 + 3 = 7.
    std::vector<std::pair<std::size_t, std::string>> reports;  // where, and a part of why
};
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.name; }

class TextFitTest : public testing::TestWithParam<FitCase> {};

TEST_P(TextFitTest, MeasuresAndWraps) {
    const FitCase& c = GetParam();
    const dumpers::ReadTable table = dumpers::read_table(character_table);
    ASSERT_TRUE(table.table);
    const dumpers::WidthTable widths = widths_of(width_table);
    // Null for both tables makes the fit measure in characters. It is given pointers to the locals
    // above, which are declared first and so outlive it.
    dumpers::TextFit fit(c.limits, c.tables ? &*table.table : nullptr, c.tables ? &widths : nullptr);
    std::vector<dumpers::TextFit::Report> reports;
    // This call also fills reports, so it must come before the checks on them.
    EXPECT_EQ(fit.fit(c.typed, reports), c.put_in.empty() ? c.typed : c.put_in);
    // Stops here when the counts differ, since the loop indexes both lists with the same k.
    ASSERT_EQ(reports.size(), c.reports.size());
    for (std::size_t k = 0; k < reports.size(); ++k) {
        EXPECT_EQ(reports[k].at, c.reports[k].first) << reports[k].why;
        EXPECT_NE(reports[k].why.find(c.reports[k].second), std::string::npos) << reports[k].why;
    }
}

// The limit counts pixels only in cases with tables; in the others it counts characters, so
// width(5) lets "ABCDE" through.
dumpers::FitLimits width(std::uint64_t pixels, bool wrap = false) { return {pixels, std::nullopt, wrap}; }
dumpers::FitLimits lines(std::uint64_t count) { return {std::nullopt, count, false}; }

// A line exactly at the limit fits: "AAA BBB" is 18 + 4 + 18 = 40 pixels, and only CCC moves down.
// The space at a break is dropped. In WrapsAtLastSpaceThatFits, "AA BB" is 5 and " CC" would make
// it 8. In ControlEntriesKeptWhole, "AB<red>" is 12, so the 10 of <$01> start a new line. <nl>
// with the LF after it is one break, not two, and <box> starts the count of lines again.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextFitTest,
    testing::Values(
        // Measured, as the limits take them.
        FitCase{"FitsInCharacters", false, width(5), "ABCDE\nABC", "", {}},
        FitCase{"WiderInCharacters", false, width(4), "ABC\nABCDE", "", {{4, "a line 5 characters wide, \"ABCDE\""}}},
        FitCase{"Utf8CharacterIsOne", false, width(3), std::string(a) + i + u, "", {}},
        FitCase{"FitsInPixels", true, width(36), std::string(a) + i + u, "", {}},
        FitCase{"WiderInPixels", true, width(35), std::string(a) + i + u, "", {{0, "a line 36 pixels wide"}}},
        FitCase{"DefaultWidth", true, width(15), "A<$01>", "", {{0, "a line 16 pixels wide"}}},
        FitCase{"ControlEntryHasItsWidth", true, width(12), "A<red>B", "", {}},
        FitCase{"EveryLineReported", false, width(2), "ABC\nAB\nABCD", "", {{0, "3 characters"}, {7, "4 characters"}}},
        FitCase{
            "BoxOfTooManyLines", true, lines(2), "A<nl>\nB<nl>\nC", "", {{0, "a box of 3 lines, more than --lines 2"}}},
        FitCase{"EndTokenStartsABox", true, lines(2), "A<nl>\nB<box>C<nl>\nA", "", {}},
        FitCase{"LfIsALineWithoutTable", false, lines(1), "A\nB", "", {{0, "a box of 2 lines"}}},
        // Wrapped: at spaces, between characters where a line has none, the translator's
        // breaks kept, the table's line break written.
        FitCase{"WrapsAtSpaces", false, width(7, true), "AAA BBB CCC", "AAA BBB\nCCC", {}},
        FitCase{"WrapsAtLastSpaceThatFits", false, width(5, true), "AA BB CC DD", "AA BB\nCC DD", {}},
        FitCase{"KeepsTranslatorsBreaks", false, width(5, true), "AAA\nBB CC DD", "AAA\nBB CC\nDD", {}},
        FitCase{"WritesTheTablesBreak", true, width(40, true), "AAA BBB CCC", "AAA BBB<nl>\nCCC", {}},
        FitCase{"WrapsCjkBetweenCharacters",
                true,
                width(24, true),
                std::string(a) + i + u + a,
                std::string(a) + i + "<nl>\n" + u + a,
                {}},
        FitCase{"ControlEntriesKeptWhole", true, width(12, true), "AB<red><$01>", "AB<red><nl>\n<$01>", {}},
        FitCase{"WordTooWideLeftWhole",
                false,
                width(4, true),
                "AB CDEFGH IJ",
                "AB\nCDEFGH\nIJ",
                {{3, "a word 6 characters wide, \"CDEFGH\", left whole"}}},
        FitCase{"FittingTextUntouched", true, width(100, true), "AAA BBB", "", {}},
        FitCase{"BoxCountedAfterWrap", false, {3, 1, true}, "AA BB", "AA\nBB", {{0, "a box of 2 lines"}}}),
    [](const testing::TestParamInfo<FitCase>& c) { return c.param.name; });

TEST(TextFitTest, CharacterWithoutWidthIsReportedOnce) {
    // There is no default line here, so B is left without a width.
    const dumpers::WidthTable widths = widths_of("41=6\n");
    dumpers::TextFit fit(width(100), nullptr, &widths);
    std::vector<dumpers::TextFit::Report> reports;
    EXPECT_EQ(fit.fit("AB", reports), "AB");
    // The same fit and the same list of reports serve both calls, so a second report of B would be
    // added to the first.
    EXPECT_EQ(fit.fit("BA", reports), "BA");
    ASSERT_EQ(reports.size(), 1u);
    // B's place in "AB"; in "BA" it would be 0, so this also shows which call made the report.
    EXPECT_EQ(reports[0].at, 1u);
    EXPECT_NE(reports[0].why.find("\"B\" has no width"), std::string::npos) << reports[0].why;
}

}  // namespace
