// The frame: the little-endian reader, output names, the name rule, messages, when a window
// waits, and the sector copy.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <new>

#include "base_name.hpp"
#include "byte_reader.hpp"
#include "console.hpp"
#include "diagnostics.hpp"
#include "earlier_file.hpp"
#include "file_name.hpp"
#include "fixtures.hpp"
#include "namesakes.hpp"
#include "output.hpp"
#include "process.hpp"
#include "process_setup.hpp"
#include "recording.hpp"
#include "tool_entry.hpp"

namespace {

TEST(ByteReaderTest, ReadsLittleEndianFieldsStraightDown) {
    const std::string bytes(
        "\x01\x02\x03\x04\xfe\xff"
        "ab\0cd"
        "\x7f",
        12);
    frame::MemoryInput input(bytes);
    frame::ByteReader reader(input);
    EXPECT_EQ(reader.u32le(), 0x04030201u);
    EXPECT_EQ(reader.s16le(), -2);
    EXPECT_EQ(reader.name(5), "ab");
    EXPECT_EQ(reader.u8(), 0x7f);
    EXPECT_FALSE(reader.ended());
    EXPECT_EQ(reader.tell(), 12u);
}

TEST(ByteReaderTest, FieldCrossingTheEndIsNotDataAndStaysEnded) {
    const std::string bytes("\x01\x02\x03\x04\x05\x06", 6);
    frame::MemoryInput input(bytes);
    frame::ByteReader reader(input);
    reader.seek(4);
    EXPECT_EQ(reader.u32le(), 0u);
    EXPECT_TRUE(reader.ended());
    EXPECT_EQ(reader.tell(), 4u);  // left where it was
    EXPECT_EQ(reader.u8(), 0u);    // and later reads fail until the next seek
    reader.seek(4);
    EXPECT_EQ(reader.u16le(), 0x0605u);
    reader.seek(~0ull - 1);  // positions near the top of the range do not wrap around
    EXPECT_EQ(reader.u32le(), 0u);
    EXPECT_TRUE(reader.ended());
}

TEST(ByteReaderTest, NameWithoutZeroIsTheWholeField) {
    const std::string bytes = "ABCDEFGHIJKLMNOPQRSTUVWX";  // 24 bytes, no 0 byte
    frame::MemoryInput input(bytes);
    frame::ByteReader reader(input);
    EXPECT_EQ(reader.name(24), bytes);
    reader.seek(1);
    EXPECT_EQ(reader.name(24), "");  // one byte short of the field
    EXPECT_TRUE(reader.ended());
}

TEST(BaseNameTest, CutsTheLastFourBytes) {
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"file.dat", "file"}, {"archive", "arc"}, {"x.tar.dat", "x.tar"}, {"games/d.bin", "games/d"}, {".dat", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(frame::base_name(c.path));
        EXPECT_EQ(*frame::base_name(c.path), c.base);
    }
    EXPECT_FALSE(frame::base_name("a.d"));
    EXPECT_FALSE(frame::base_name(""));
}

// A name from an input, and whether each rule lets it be written.
struct NameCase {
    std::string name;
    bool anywhere;  // unsafe_name_anywhere lets it through
    bool windows;   // unsafe_windows_name lets it through
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << frame::quoted(c.name); }

class FileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, AllowsOnlyPlainNamesOfItsSystem) {
    const NameCase& c = GetParam();
    EXPECT_EQ(frame::unsafe_name_anywhere(c.name) == nullptr, c.anywhere);
    EXPECT_EQ(frame::unsafe_windows_name(c.name) == nullptr, c.windows);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileNameTest,
    testing::ValuesIn(std::vector<NameCase>{
        // Leaving the folder: refused everywhere.
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"../x", false, false},
        {"a/../../x", false, false},
        {"/etc/passwd", false, false},
        {"a/b", false, false},
        {"a\\b", false, false},
        {"..\\x", false, false},
        {"x/", false, false},
        // Plain names: written everywhere.
        {"a", true, true},
        {"...x", true, true},
        {"..x", true, true},
        {".hidden", true, true},
        {"FILE000.BIN", true, true},
        {"a b", true, true},
        {"\x7f", true, true},
        {"caf\xc3\xa9", true, true},
        {"\xe6\x97\xa5\xf0\x9f\x98\x80", true, true},
        {"CONSOLE", true, true},
        {"NULL.txt", true, true},
        {"COM10", true, true},
        {"LPT", true, true},
        {"xCON", true, true},
        {"COM\xc2\xb4", true, true},
        // A drive or a stream, wildcards and redirections.
        {"C:file", true, false},
        {"file:stream", true, false},
        {"a<b", true, false},
        {"a>b", true, false},
        {"say\"hi\"", true, false},
        {"a|b", true, false},
        {"what?", true, false},
        {"*.bin", true, false},
        // Control bytes.
        {"\x01\xff name", true, false},
        {"tab\there", true, false},
        {"end\x1f", true, false},
        {std::string("a\0b", 3), true, false},
        // Dropped by Windows at the end of a name.
        {"x..", true, false},
        {"name.", true, false},
        {"name ", true, false},
        {" ", true, false},
        // Devices, in any case, with or without an extension.
        {"CON", true, false},
        {"con", true, false},
        {"Prn.txt", true, false},
        {"aux.tar.gz", true, false},
        {"NUL", true, false},
        {"nul.BIN", true, false},
        {"NUL .txt", true, false},
        {"COM0", true, false},
        {"com9.log", true, false},
        {"LPT1", true, false},
        {"lpt0.x", true, false},
        {"COM\xc2\xb9", true, false},
        {"LPT\xc2\xb2.txt", true, false},
        {"com\xc2\xb3", true, false},
        {"CONIN$", true, false},
        {"conout$.txt", true, false},
        // Not UTF-8: a lone byte above 0x7F, a cut sequence, overlong forms, surrogates, past U+10FFFF.
        {"caf\xe9", true, false},
        {"\xff", true, false},
        {"\xc3", true, false},
        {"\xe6\x97", true, false},
        {"\xc0\xaf", true, false},
        {"\xe0\x80\xaf", true, false},
        {"\xed\xa0\x80", true, false},
        {"\xf4\x90\x80\x80", true, false},
        {"\x80", true, false},
    }));

// Entries of one folder and name share a span from the first to the last; a folder of
// their own, another name or a name that may not be written keeps an entry alone. On
// Windows names that differ only in case are one.
TEST(NamesakesTest, SpanFromTheFirstToTheLastOfAName) {
    using Span = std::pair<std::uint64_t, std::uint64_t>;
    frame::Namesakes namesakes;
    const std::vector<std::pair<const char*, const char*>> entries = {
        {"t1", "a"}, {"t1", "b"}, {"t2", "a"}, {"t1", "A"}, {"t1", "a"}, {"t1", "../x"}, {"t1", "../x"}};
    for (const auto& [folder, name] : entries) namesakes.add(folder, name);
    const auto span = [&](std::uint64_t number) {
        const frame::Namesakes::Span found = namesakes.of(number, entries[number].first, entries[number].second);
        return Span{found.first, found.last};
    };
    const bool blind_to_case = support::windows_file_names;
    EXPECT_EQ(span(0), Span(0, 4));
    EXPECT_EQ(span(1), Span(1, 1));
    EXPECT_EQ(span(2), Span(2, 2));
    EXPECT_EQ(span(3), blind_to_case ? Span(0, 4) : Span(3, 3));
    EXPECT_EQ(span(4), Span(0, 4));
    EXPECT_EQ(span(5), Span(5, 5));
    EXPECT_EQ(span(6), Span(6, 6));
    EXPECT_TRUE(namesakes.replaced(0, "t1", "a"));
    EXPECT_FALSE(namesakes.replaced(4, "t1", "a"));
}

// On Windows a name keys as its capitals: of ASCII only a to z change; a name with other
// letters takes the system's capitals for all of it. On POSIX a name is its own key.
TEST(FileNameKeyTest, CapitalsOnWindowsTheNameItselfElsewhere) {
    const bool blind_to_case = support::windows_file_names;
    for (int c = 1; c < 0x80; ++c) {
        const std::string name = "x" + std::string(1, static_cast<char>(c));
        const bool letter = c >= 'a' && c <= 'z';
        const std::string expected =
            blind_to_case ? "X" + std::string(1, static_cast<char>(letter ? c - 'a' + 'A' : c)) : name;
        EXPECT_EQ(frame::file_name_key(name), expected) << c;
    }
    EXPECT_EQ(frame::file_name_key("caf\xc3\xa9.bin"), blind_to_case ? "CAF\xc3\x89.BIN" : "caf\xc3\xa9.bin");
    EXPECT_EQ(frame::file_name_key("\xc3\xa9t\xc3\xa9") == frame::file_name_key("\xc3\x89T\xc3\x89"), blind_to_case);
}

// One place spelled otherwise: with "." and ".." elements, doubled separators, or from the
// root; on Windows with "\\" and in other capitals too. Another folder is another place.
TEST(SamePlaceTest, SpellingsOfOnePlaceAreOne) {
    const std::filesystem::path here = std::filesystem::current_path();
    const std::string absolute = here.u8string() + "/out.bps", beside = "../" + here.filename().u8string() + "/out.bps";
    for (const std::string& spelling : {std::string("out.bps"), std::string("./out.bps"), std::string("sub/../out.bps"),
                                        std::string("sub//.././/out.bps"), absolute, beside}) {
        EXPECT_TRUE(frame::same_place(spelling, "out.bps")) << spelling;
    }
    EXPECT_TRUE(frame::same_place("/..", "/"));
    for (const char* other : {"sub/out.bps", "../out.bps", "out.bps/..", "out.bps.bps", "/out.bps"}) {
        EXPECT_FALSE(frame::same_place(other, "out.bps")) << other;
    }
    for (const char* windows_spelling : {"OUT.BPS", "sub\\..\\Out.bps", ".\\out.bps"}) {
        EXPECT_EQ(frame::same_place(windows_spelling, "out.bps"), support::windows_file_names) << windows_spelling;
    }
}

// Bytes to quote and how a message shows them; `windows`, when set, how Windows shows them.
struct QuoteCase {
    const char* name;
    std::string bytes;
    const char* shown;
    const char* windows = nullptr;
};

void PrintTo(const QuoteCase& c, std::ostream* out) { *out << c.name; }

class QuotedTest : public testing::TestWithParam<QuoteCase> {};

TEST_P(QuotedTest, ShowsPrintableCharactersAndEscapesTheRest) {
    const QuoteCase& c = GetParam();
    const bool backslash_separates = frame::is_path_separator('\\');
    EXPECT_EQ(frame::quoted(c.bytes), backslash_separates && c.windows ? c.windows : c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedTest,
    testing::Values(QuoteCase{"Ascii", "a b~", "\"a b~\""},
                    // Letters of any script as they are: 2, 3 and 4 bytes, up to U+10FFFF.
                    QuoteCase{"Letters", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf",
                              "\"caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80 \xf4\x8f\xbf\xbf\""},
                    // The first character past the C1 controls.
                    QuoteCase{"AfterC1", "\xc2\xa0", "\"\xc2\xa0\""},
                    // C0 (a terminal's escape among them), DEL, and C1 (U+0080, U+009B, U+009F): each
                    // byte escaped.
                    QuoteCase{"Controls", std::string("\x1b[2J\n\0\x7f", 7), "\"\\x1b[2J\\x0a\\x00\\x7f\""},
                    QuoteCase{"C1Controls", "\xc2\x80\xc2\x9b\xc2\x9f", "\"\\xc2\\x80\\xc2\\x9b\\xc2\\x9f\""},
                    // Not UTF-8: a lone byte, a cut sequence (inside and at the end), overlong forms, a
                    // surrogate, past U+10FFFF, bytes that never lead.
                    QuoteCase{"LoneByte", "caf\xe9!", "\"caf\\xe9!\""},
                    QuoteCase{"CutSequence", "\xe6\x97x\xe6\x97", "\"\\xe6\\x97x\\xe6\\x97\""},
                    QuoteCase{"Overlong", "\xc0\xaf\xe0\x80\xaf", "\"\\xc0\\xaf\\xe0\\x80\\xaf\""},
                    QuoteCase{"Surrogate", "\xed\xa0\x80", "\"\\xed\\xa0\\x80\""},
                    QuoteCase{"PastTheLastCharacter", "\xf4\x90\x80\x80", "\"\\xf4\\x90\\x80\\x80\""},
                    QuoteCase{"NeverALead", "\xff\x80", "\"\\xff\\x80\""},
                    // The quote always escaped; the backslash too, but where it separates folders.
                    QuoteCase{"Quote", "say \"hi\"", "\"say \\\"hi\\\"\""},
                    QuoteCase{"Backslash", "C:\\work\\x41", "\"C:\\\\work\\\\x41\"", "\"C:\\work\\x41\""}),
    [](const auto& test) { return std::string(test.param.name); });

// When a window waits for Enter before it closes.
struct WindowCase {
    const char* name;
    frame::RunEnd end;
    bool waits;
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

class WindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowTest, WaitsOnlyInItsOwnConsoleWithSomethingToRead) {
    EXPECT_EQ(frame::keeps_window_open(GetParam().end), GetParam().waits);
}

// The facts in order: own console, standard input a console, status, wrote to standard
// error, started without an input, the input turned away.
INSTANTIATE_TEST_SUITE_P(Cases, WindowTest,
                         testing::Values(WindowCase{"OwnConsoleAllWell", {true, true, 0, false, false}, false},
                                         WindowCase{"OwnConsoleFailed", {true, true, 2, true, false}, true},
                                         WindowCase{"OwnConsoleIncomplete", {true, true, 1, true, false}, true},
                                         WindowCase{"OwnConsoleStatusAlone", {true, true, 1, false, false}, true},
                                         WindowCase{"OwnConsoleNoteOnly", {true, true, 0, true, false}, true},
                                         WindowCase{"OwnConsoleBanner", {true, true, 0, false, true}, true},
                                         WindowCase{"SharedConsoleFailed", {false, true, 2, true, false}, false},
                                         WindowCase{"SharedConsoleBanner", {false, true, 0, false, true}, false},
                                         WindowCase{"InputRedirectedFailed", {true, false, 2, true, false}, false},
                                         WindowCase{"InputRedirectedBanner", {true, false, 0, false, true}, false},
                                         WindowCase{"NoConsoleFailed", {false, false, 2, true, true}, false},
                                         WindowCase{"OwnConsoleTurnedAway", {true, true, 0, false, false, true}, true},
                                         WindowCase{
                                             "SharedConsoleTurnedAway", {false, true, 0, false, false, true}, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// The line told again before the window waits: the counts by kind and the first message,
// or the line that turned the input away.
struct SummaryCase {
    const char* name;
    frame::Reported reported;
    const char* line;
};

void PrintTo(const SummaryCase& c, std::ostream* out) { *out << c.name; }

class WaitingSummaryTest : public testing::TestWithParam<SummaryCase> {};

TEST_P(WaitingSummaryTest, TellsWhatMadeTheWindowWait) {
    EXPECT_EQ(frame::waiting_summary("korbex", GetParam().reported), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitingSummaryTest,
    testing::Values(SummaryCase{"Nothing", {}, ""},
                    SummaryCase{"OneWarning",
                                {0, 1, 0, "\"a.tim\": cannot create: Access denied", ""},
                                "korbex: 1 warning; the first: \"a.tim\": cannot create: Access denied"},
                    SummaryCase{"EveryKind",
                                {1, 2, 3, "\"Table 1/a.tim\": kept", ""},
                                "korbex: 1 note, 2 warnings, 3 errors; the first: \"Table 1/a.tim\": kept"},
                    SummaryCase{"TurnedAway",
                                {0, 0, 0, "", "This file is compressed or useless, move on\n"},
                                "This file is compressed or useless, move on"},
                    SummaryCase{"MessagesBeforeTheTurnAway",
                                {0, 1, 0, "\"x\": y", "Turned away\n"},
                                "korbex: 1 warning; the first: \"x\": y"}),
    [](const auto& test) { return std::string(test.param.name); });

// Sector copies into a file on disk from both kinds of input: a file (copied in the
// kernel) and memory.
class SectorCopyTest : public testing::TestWithParam<bool> {
protected:
    // Copies and returns what the output file then holds.
    std::string copy(const std::string& bytes, std::uint64_t offset, std::uint64_t sectors) {
        const std::string input_path = dir_ / "input";
        EXPECT_TRUE(fixtures::write_file(input_path, bytes));
        std::unique_ptr<frame::Input> file_input = support::must(frame::open_input(input_path));
        frame::MemoryInput memory_input(bytes);
        const frame::Input& input = GetParam() ? *file_input : static_cast<frame::Input&>(memory_input);
        std::unique_ptr<frame::OutputFile> output = support::must(frame::create_output_file(dir_ / "output", input));
        const frame::FillResult result = output->fill(input, offset, sectors);
        EXPECT_EQ(result.read.error(), 0);
        EXPECT_EQ(result.written.error(), 0);
        EXPECT_EQ(output->close().error(), 0);
        return support::read_file(dir_ / "output");
    }
    support::TempDir dir_;
};

TEST_P(SectorCopyTest, CopiesWholeSectors) {
    const std::string bytes = fixtures::pattern("input", 5 * fixtures::sector);
    EXPECT_EQ(copy(bytes, 0, 0), "");
    EXPECT_EQ(copy(bytes, 2048, 1), bytes.substr(2048, 2048));
    EXPECT_EQ(copy(bytes, 100, 3), bytes.substr(100, 3 * 2048));
}

TEST_P(SectorCopyTest, FillsWithZerosPastTheEndOfInput) {
    const std::string bytes = fixtures::pattern("input", 5000);
    EXPECT_EQ(copy(bytes, 4096, 2), bytes.substr(4096) + std::string(4096 - 904, '\0'));
    EXPECT_EQ(copy(bytes, 1 << 20, 2), std::string(4096, '\0'));
}

INSTANTIATE_TEST_SUITE_P(Inputs, SectorCopyTest, testing::Bool(),
                         [](const auto& test) { return test.param ? "File" : "Memory"; });

TEST(SectorCopyTest, HugeSizeLeavesAHoleInsteadOfWritingZeros) {
    SKIP_UNLESS_SUPPORTED(huge_files);
    support::TempDir dir;
    const std::string bytes = "abc";
    frame::MemoryInput input(bytes);
    std::unique_ptr<frame::OutputFile> output = support::must(frame::create_output_file(dir / "output", input));
    const std::uint64_t sectors = 0xFFFFFFFFull;  // 8 TiB
    const frame::FillResult result = output->fill(input, 0, sectors);
    if (result.written.error() == EFBIG) GTEST_SKIP() << "this file system cannot hold an 8 TiB file";
    ASSERT_EQ(result.written.error(), 0);
    EXPECT_EQ(output->close().error(), 0);
    EXPECT_EQ(support::file_size(dir / "output"), sectors * 2048);
}

// And the tail takes no disk: a hole, not 8 TiB of zeros.
TEST(SectorCopyTest, HugeSizeTakesNoDisk) {
    SKIP_UNLESS_SUPPORTED(huge_files);
    support::TempDir dir;
    if (const char* why_not = support::holes_missing(dir.path())) GTEST_SKIP() << why_not;
    const std::string bytes = "abc";
    frame::MemoryInput input(bytes);
    std::unique_ptr<frame::OutputFile> output = support::must(frame::create_output_file(dir / "output", input));
    const frame::FillResult result = output->fill(input, 0, 0xFFFFFFFFull);
    if (result.written.error() == EFBIG) GTEST_SKIP() << "this file system cannot hold an 8 TiB file";
    ASSERT_EQ(result.written.error(), 0);
    EXPECT_EQ(output->close().error(), 0);
    EXPECT_LT(support::allocated_size(dir / "output"), 1024 * 1024u);
}

// A failed read stops the copy and is told apart from a failed write; the file still gets
// its full size, zeros from the failure on.
TEST(SectorCopyTest, FailedReadIsReportedAndTheRestIsZeros) {
    support::TempDir dir;
    const std::string bytes = fixtures::pattern("input", 8 * 1024 * 1024);
    recording::CountingInput input(bytes);
    input.failing_from = 3 * 1024 * 1024;
    input.failing_to = input.failing_from + 1;
    std::unique_ptr<frame::OutputFile> output = support::must(frame::create_output_file(dir / "output", input));
    const frame::FillResult result = output->fill(input, 0, 4096);
    EXPECT_EQ(result.read.error(), EIO);
    EXPECT_EQ(result.written.error(), 0);
    EXPECT_EQ(output->close().error(), 0);
    const std::string copied = support::read_file(dir / "output");
    ASSERT_EQ(copied.size(), bytes.size());
    const std::size_t good = 3 * 1024 * 1024;  // the whole transfers before the failing one
    EXPECT_EQ(copied.substr(0, good), bytes.substr(0, good));
    EXPECT_EQ(copied.substr(good), std::string(bytes.size() - good, '\0'));
}

// The input's size is its size at open: a file that shrinks under the copy is a failed
// read, not an early end.
TEST(SectorCopyTest, InputThatShrinksIsAFailedRead) {
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "input", fixtures::pattern("input", 3 * 2048)));
    const std::unique_ptr<frame::Input> input = support::must(frame::open_input(dir / "input"));
    ASSERT_TRUE(input);
    ASSERT_TRUE(fixtures::write_file(dir / "input", fixtures::pattern("input", 2048)));
    std::unique_ptr<frame::OutputFile> output = support::must(frame::create_output_file(dir / "output", *input));
    EXPECT_EQ(output->fill(*input, 0, 3).read.error(), frame::error_input_shrank);
    EXPECT_EQ(output->close().error(), 0);
    EXPECT_EQ(support::file_size(dir / "output"), 3u * 2048);
}

// An earlier file equals what a copy would write only byte for byte at the same size,
// with zeros past the source's end; a read that fails is a difference, so it is kept.
TEST(SameBytesTest, SizesFirstThenEveryByteWithZerosPastTheEnd) {
    const std::string source = fixtures::pattern("source", 600000);
    const std::string tail = source.substr(500000) + std::string(100000, '\0');
    const struct {
        const char* what;
        std::string file;
        std::uint64_t offset, length;
        bool failing, same;
    } cases[] = {
        {"equal, over several pieces", source, 0, source.size(), false, true},
        {"last byte differs", source.substr(0, source.size() - 1) + "!", 0, source.size(), false, false},
        {"one byte shorter", source.substr(1), 1, source.size(), false, false},
        {"zeros past the end", tail, 500000, tail.size(), false, true},
        {"not zeros past the end", tail.substr(0, tail.size() - 1) + "x", 500000, tail.size(), false, false},
        {"a read of the file fails", source, 0, source.size(), true, false},
        {"both empty", "", 0, 0, false, true},
    };
    const frame::MemoryInput input(source);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        recording::CountingInput file(c.file);
        if (c.failing) {
            file.failing_from = 300000;
            file.failing_to = 300001;
        }
        EXPECT_EQ(frame::same_bytes(file, input, c.offset, c.length), c.same);
    }
}

// A staged file appears at its path only when committed: dropped, or ended by a signal,
// it leaves nothing; it never replaces a file it must keep.
TEST(StagedFileTest, AppearsOnlyWhenCommitted) {
    support::TempDir dir;
    const std::string input_bytes = "input";
    ASSERT_TRUE(fixtures::write_file(dir / "in", input_bytes));
    const std::unique_ptr<frame::Input> input = support::must(frame::open_input(dir / "in"));
    ASSERT_TRUE(input);

    std::unique_ptr<frame::StagedFile> staged = support::must(frame::create_staged_file(dir / "out", *input, {}));
    ASSERT_TRUE(staged);
    const frame::FillResult copied = staged->copy(*input, 0, input->size());
    EXPECT_EQ(copied.read.error(), 0);
    EXPECT_EQ(copied.written.error(), 0);
    EXPECT_EQ(staged->write_at(1, "N", 1).error(), 0);
    EXPECT_EQ(staged->resize(8).error(), 0);
    EXPECT_EQ(support::list_tree(dir.path()).size(), 2u);  // the input and the hidden temporary file
    EXPECT_EQ(staged->commit().error(), 0);
    EXPECT_EQ(support::read_file(dir / "out"), std::string("iNput\0\0\0", 8));

    staged = support::must(frame::create_staged_file(dir / "dropped", *input, {}));
    ASSERT_TRUE(staged);
    staged.reset();
    staged = support::must(frame::create_staged_file(dir / "in", *input, {}));
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->commit().error(), frame::error_output_is_input);
    staged.reset();
    EXPECT_EQ(support::list_tree(dir.path()), (std::vector<std::string>{"in", "out"}));
    EXPECT_EQ(support::read_file(dir / "in"), input_bytes);
}

// A run ended by a signal leaves nothing either; one it was started ignoring (as a shell
// starts a background job) neither ends it nor removes its work.
TEST(StagedFileTest, GoesWithARunASignalEnds) {
    SKIP_UNLESS_SUPPORTED(forked_work);
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "in", "input"));
    const std::unique_ptr<frame::Input> input = support::must(frame::open_input(dir / "in"));
    ASSERT_TRUE(input);
    // Every staged file the run holds when the signal comes goes, whatever was made and
    // dropped between them.
    EXPECT_TRUE(support::run_then_terminate([&dir, &input] {
        const std::unique_ptr<frame::StagedFile> first =
            support::must(frame::create_staged_file(dir / "first", *input, {}));
        std::unique_ptr<frame::StagedFile> dropped =
            support::must(frame::create_staged_file(dir / "dropped", *input, {}));
        const std::unique_ptr<frame::StagedFile> last =
            support::must(frame::create_staged_file(dir / "last", *input, {}));
        EXPECT_TRUE(first->write("part", 4));
        EXPECT_TRUE(last->write("part", 4));
        dropped.reset();
        std::raise(SIGTERM);
    }));
    EXPECT_EQ(support::list_tree(dir.path()), (std::vector<std::string>{"in"}));

    EXPECT_TRUE(support::run_then_terminate([&dir, &input] {
        std::signal(SIGINT, SIG_IGN);
        const std::unique_ptr<frame::StagedFile> kept =
            support::must(frame::create_staged_file(dir / "kept", *input, {}));
        EXPECT_TRUE(kept->write("whole", 5));
        std::raise(SIGINT);
        EXPECT_TRUE(kept->commit());
    }));
    EXPECT_EQ(support::read_file(dir / "kept"), "whole");
}

// A tool's own options reach its work through the request, wherever they stand before
// "--", without the entry knowing them: a switch, and a value after "=" or as the next
// argument (the later one kept).
frame::Request taken_request;

TEST(ToolEntryTest, TakesTheToolsOwnOptions) {
    static constexpr frame::Option mark = frame::switch_option("--mark", "marks");
    static constexpr frame::Option level = frame::value_option("--level", "N", "a level", "the level");
    const frame::Tool tool{"tester", "", "", "", frame::Paths::input_and_output, {mark, level}};
    char name[] = "tester", first[] = "--level=1", input[] = "in", switch_given[] = "--mark", second[] = "--level",
         value[] = "2", end[] = "--", output[] = "--out";
    char* argv[] = {name, first, input, switch_given, second, value, end, output, nullptr};
    if (frame::program_arguments(8, argv).size() != 8) {
        GTEST_SKIP() << "the entry reads this process's own command line, not the arguments given";
    }
    const int status = frame::run_tool(
        tool, 8, argv, +[](const frame::Request& request, std::FILE*, frame::Diagnostics&) {
            taken_request = request;
            return 0;
        });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(taken_request.input_path, "in");
    EXPECT_EQ(taken_request.output_path, std::optional<std::string>("--out"));
    EXPECT_TRUE(taken_request.has(mark));
    ASSERT_NE(taken_request.value(level), nullptr);
    EXPECT_EQ(*taken_request.value(level), "2");
}

// Memory that runs out ends the run with the tool's message and status 2, where the
// program would otherwise end with no word.
TEST(ToolEntryTest, MemoryRunningOutIsReported) {
    char name[] = "korpack", input[] = "x.dat";
    char* argv[] = {name, input, nullptr};
    // On Windows the entry reads the process's own command line, which holds the test
    // runner's options: the entry refuses those before any work.
    if (frame::program_arguments(2, argv) != std::vector<std::string>{name, input}) {
        GTEST_SKIP() << "the entry reads this process's own command line, not the arguments given";
    }
    const frame::Tool korpack{"korpack", "", "", "", frame::Paths::input_and_output, {}};
    std::string err;
    frame::Diagnostics diagnostics("korpack", err);
    const int status = frame::run_tool(
        korpack, 2, argv,
        +[](const frame::Request&, std::FILE*, frame::Diagnostics&) -> int { throw std::bad_alloc(); },
        recording::null_stream(), diagnostics);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err.rfind("korpack: ", 0), 0u) << err;
    EXPECT_NE(err.find("out of memory; the run stopped there"), std::string::npos) << err;
}

// The stream a caller hands in is the run's output: flushed at the end, and a write to it
// that failed reported then, with status 1, as one to standard output is.
TEST(ToolEntryTest, ReportsAFailedWriteToTheStreamGiven) {
    char name[] = "korbex", input[] = "x.dat";
    char* argv[] = {name, input, nullptr};
    if (frame::program_arguments(2, argv) != std::vector<std::string>{name, input}) {
        GTEST_SKIP() << "the entry reads this process's own command line, not the arguments given";
    }
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "lines", ""));
    std::FILE* const read_only = std::fopen((dir / "lines").c_str(), "rb");
    ASSERT_NE(read_only, nullptr);
    const frame::Tool korbex{"korbex", "", "", "", frame::Paths::input, {}};
    std::string err;
    frame::Diagnostics diagnostics("korbex", err);
    const int status = frame::run_tool(
        korbex, 2, argv,
        +[](const frame::Request&, std::FILE* out, frame::Diagnostics&) {
            frame::print(out, "a line\n");
            return 0;
        },
        read_only, diagnostics);
    std::fclose(read_only);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "korbex: standard output: cannot write: " + support::system_words(EBADF) + "\n");
}

}  // namespace

namespace {

// The system's error values in its own words: the C library's on POSIX; on Windows the
// system's text of the code a value stands for (as Windows itself says it), and a folder
// named plainly, where the system's code would only say "access denied".
TEST(SystemWordsTest, AreTheSystemsOwn) {
    for (const int error : {ENOENT, EACCES, ENOSPC, ENOTDIR, EIO}) {
        SCOPED_TRACE(error);
        const std::string words = frame::error_text(error);
        EXPECT_FALSE(words.empty());
        EXPECT_EQ(words == std::strerror(error), !support::windows_file_names);
        EXPECT_NE(words.back(), '.');
    }
    EXPECT_EQ(frame::error_text(EISDIR), support::windows_file_names ? "is a folder" : std::strerror(EISDIR));
}

}  // namespace

namespace {

// A failure's message says "cannot <verb>: <why>"; the error's own words alone where no
// verb is given, and for a read cut off by the end of the input, which says it all.
TEST(FailureTextTest, SaysTheVerbUnlessTheErrorSaysItAll) {
    EXPECT_EQ(frame::failure_text(frame::failure(frame::error_input_shrank, "\"a\"", "read")),
              "cannot read: the input ended before the size it had when opened");
    EXPECT_EQ(frame::failure_text(frame::failure(frame::error_cut_off, {}, "read")), "cut off by the end of the input");
    EXPECT_EQ(frame::failure_text(frame::failure(frame::error_is_fifo, "\"p\"")), "is a FIFO, not replaced");
    const frame::Failure renamed =
        frame::named(frame::failure(frame::error_file_is_link, {}, "read"), "\"f\"", "create directory");
    EXPECT_EQ(renamed.what, "\"f\"");
    EXPECT_EQ(frame::failure_text(renamed), "cannot create directory: is a symbolic link");
    EXPECT_EQ(frame::named(renamed, "\"g\"").verb, "create directory");  // kept when none is given
}

// TRY returns the first failed status from the function it is in; one that meets none
// goes on to its end.
TEST(StatusTest, TryReturnsTheFirstFailure) {
    int steps = 0;
    const auto step = [&steps](int error) {
        ++steps;
        return frame::status_of(error, {}, "write");
    };
    const auto run = [&step](int first, int second) -> frame::Status {
        TRY(step(first));
        TRY(step(second));
        return {};
    };
    EXPECT_TRUE(run(0, 0));
    EXPECT_EQ(steps, 2);
    const frame::Status failed = run(ENOSPC, EIO);
    EXPECT_EQ(failed.error(), ENOSPC);
    EXPECT_EQ(failed.failure().verb, "write");
    EXPECT_EQ(steps, 3);
}

}  // namespace
