// bindump and ctddump end to end: acceptance, the dump's bytes, and what is left alone.
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using Tree = std::map<std::string, std::string>;
using fixtures::Block;

struct Dumper {
    const char* name;
    const char* program;
    const char* extension;
    std::string (*make)(const std::vector<Block>&, fixtures::BlockLayout);
    const char* rejection;
};

void PrintTo(const Dumper& dumper, std::ostream* out) { *out << dumper.name; }

const Dumper bindump{"bindump", BINDUMP, ".bin", fixtures::make_bin, "This file is compressed or useless, move on\n"};
const Dumper ctddump{"ctddump", CTDDUMP, ".ctd", fixtures::make_ctd, "This file is compressed or useless, move on"};

class DumperCli : public testing::TestWithParam<Dumper> {
protected:
    support::Run run(const std::string& argument) {
        return support::run_program(GetParam().program, {argument}, {dir_.path()});
    }
    std::string input_name(const std::string& stem) const { return stem + GetParam().extension; }
    support::TempDir dir_;
};

TEST_P(DumperCli, DumpsEveryBlockInRecordOrder) {
    std::vector<std::string> many;
    for (int i = 0; i < 2500; ++i) many.push_back("line " + std::to_string(i));  // past 500, and past 1024
    const std::string longer = fixtures::pattern("long", 150000);
    std::string long_text;  // the pattern without its 0 bytes
    for (const char c : longer) long_text += c ? c : '.';
    const std::vector<Block> blocks = {
        {"first", "<start>marker<end>", "two\nlines\r\n", "", "\xff\xfe raw bytes"},
        {"second block", "runs to the end"},
        {},
        many,
        {long_text, "after the long one"},
    };
    std::string script = GetParam().make(blocks, fixtures::BlockLayout::reversed);
    // Blocks after the first are laid out in reverse, so the second block holds the file's
    // last string: without its 0 byte it runs to the end of the input.
    ASSERT_EQ(script.substr(script.size() - 16), std::string("runs to the end") + '\0');
    ASSERT_TRUE(support::make_dir(dir_ / "games"));
    ASSERT_TRUE(fixtures::write_file(dir_ / input_name("games/script"), script.substr(0, script.size() - 1)));
    support::make_read_only(dir_ / input_name("games/script"));  // a read-only input is fine

    const support::Run result = run(input_name("games/script"));

    // The string that runs to the end is dumped whole, and said to be cut off; the raw bytes
    // and the long pattern are no UTF-8.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, GetParam().name + (": \"" + input_name("games/script")) +
                              "\": block 2, string 2: cut off by the end of the input\n" + GetParam().name +
                              (": \"" + std::string("games/script.txt")) +
                              "\": 2 strings hold bytes that are not UTF-8: an editor must keep the dump's bytes as "
                              "they are, not convert it to UTF-8, or dump with --table FILE\n");
    EXPECT_EQ(support::read_file(dir_ / "games/script.txt"), fixtures::dump_of(blocks));
    EXPECT_EQ(support::read_tree(dir_.path()).size(), 3u);  // games, the script, the dump
}

TEST_P(DumperCli, NothingCanBeDone) {
    const std::string script = GetParam().make({{"a"}}, fixtures::BlockLayout::reversed);
    const std::string tool = GetParam().name;
    ASSERT_TRUE(fixtures::write_file(dir_ / "s.txt", script));  // its dump would be itself
    ASSERT_TRUE(fixtures::write_file(dir_ / "a.b", script));    // no base name
    ASSERT_TRUE(fixtures::write_file(dir_ / input_name("d"), script));
    ASSERT_TRUE(support::make_dir(dir_ / "d.txt"));  // the dump's name is taken
    const Tree before = support::read_tree(dir_.path());
    const struct {
        std::string argument, err;
    } cases[] = {
        {"none.bin", tool + ": \"none.bin\": " + support::system_words(ENOENT) + "\n"},
        {"s.txt", tool + ": \"s.txt\": cannot create: is the input file being read\n"},
        {"a.b", tool + ": \"a.b\": path too short to name an output (fewer than four bytes)\n"},
        {input_name("d"), tool + ": \"d.txt\": cannot create: " + support::system_words(EISDIR) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const support::Run result = run(c.argument);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, c.err);
        EXPECT_TRUE(support::same_tree(support::read_tree(dir_.path()), before));
    }
}

INSTANTIATE_TEST_SUITE_P(Tools, DumperCli, testing::Values(bindump, ctddump),
                         [](const auto& test) { return std::string(test.param.name); });

// First words and magics at the edges of acceptance. A turned-away input prints the tool's
// message, ends with 0 and leaves an existing dump of that name untouched; an accepted one
// keeps it as the backup.
struct AcceptanceCase {
    const char* name;
    const Dumper* tool;
    std::string script;
    bool accepted;
    std::string dump;
    std::string err = "";  // what was cut off; status 1 when there is any
};

void PrintTo(const AcceptanceCase& c, std::ostream* out) { *out << c.name; }

std::string with_first_word(std::uint32_t word, std::size_t size, std::string tail = "") {
    std::string bytes;
    fixtures::put_u32le(bytes, 0, word);
    fixtures::put_bytes(bytes, 4, tail);
    bytes.resize(std::max(size, bytes.size()), '\0');
    return bytes;
}

std::string empty_sections(int count) { return fixtures::dump_of(std::vector<Block>(static_cast<std::size_t>(count))); }

std::string without_magic() {
    std::string script = fixtures::make_bin({{"x"}});
    fixtures::put_bytes(script, 64, "MVZ");
    return script;
}

// What a dumper says after "<tool>" when it keeps the earlier dump `dump` as its backup.
std::string kept_note(const std::string& dump) {
    return ": \"" + dump + "\": the earlier dump differs and is kept as \"" + dump + "~\"\n";
}

class DumperAcceptance : public testing::TestWithParam<AcceptanceCase> {};

TEST_P(DumperAcceptance, AcceptsOrTurnsAway) {
    const AcceptanceCase& c = GetParam();
    support::TempDir dir;
    const std::string input = std::string("s") + c.tool->extension;
    ASSERT_TRUE(fixtures::write_file(dir / input, c.script));
    ASSERT_TRUE(fixtures::write_file(dir / "s.txt", "an earlier dump"));

    const support::Run result = support::run_program(c.tool->program, {input}, {dir.path()});

    EXPECT_EQ(result.status, c.err.empty() ? 0 : 1);
    EXPECT_EQ(result.err, c.err + (c.accepted ? c.tool->name + kept_note("s.txt") : ""));
    EXPECT_EQ(result.out, c.accepted ? "" : c.tool->rejection);
    EXPECT_EQ(support::read_file(dir / "s.txt"), c.accepted ? c.dump : "an earlier dump");
    EXPECT_EQ(support::read_tree(dir.path()).size(), c.accepted ? 3u : 2u);
    if (c.accepted) {
        EXPECT_EQ(support::read_file(dir / "s.txt~"), "an earlier dump");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, DumperAcceptance,
    testing::Values(AcceptanceCase{"bin_magic_at_32_no_block", &bindump, fixtures::make_bin({}), true, ""},
                    AcceptanceCase{"bin_first_block_lacks_magic", &bindump, without_magic(), false, ""},
                    AcceptanceCase{"bin_magic_cut_by_the_end", &bindump,
                                   with_first_word(32, 34, std::string(28, '\0') + "MV"), false, ""},
                    AcceptanceCase{"bin_magic_past_the_end", &bindump, with_first_word(1000, 32), false, ""},
                    AcceptanceCase{"bin_too_short_for_first_word", &bindump, "\x20\0\0", false, ""},
                    // A first word below 32 wraps the count around: the walk ends at the input's end.
                    AcceptanceCase{"bin_first_word_below_32", &bindump, with_first_word(4, 8, "MVS"), true,
                                   empty_sections(1),
                                   "bindump: \"s.bin\": block 1, header: cut off by the end of the input\n"},
                    AcceptanceCase{"ctd_first_word_32", &ctddump, with_first_word(32, 32), true, ""},
                    // The first block lies at the end of the input; the others, at byte 0, are empty.
                    AcceptanceCase{"ctd_first_word_352", &ctddump, with_first_word(352, 352), true, empty_sections(10),
                                   "ctddump: \"s.ctd\": block 1, header: cut off by the end of the input\n"},
                    AcceptanceCase{"ctd_first_word_383", &ctddump, with_first_word(383, 383), true, empty_sections(10),
                                   "ctddump: \"s.ctd\": block 1, header: cut off by the end of the input\n"},
                    AcceptanceCase{"ctd_first_word_384", &ctddump, with_first_word(384, 384), false, ""},
                    AcceptanceCase{"ctd_first_word_0", &ctddump, with_first_word(0, 64), false, ""},
                    AcceptanceCase{"ctd_too_short_for_first_word", &ctddump, "\x20\0\0", false, ""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// Dumping again after hours of translating keeps the translation: an earlier dump that
// differs is kept as "<dump>~" (an older backup replaced) and the run says so; an identical
// one is replaced without a word, and the backup stays as it was.
TEST(DumperCli, AnEarlierDumpThatDiffersIsKept) {
    support::TempDir dir;
    const std::vector<Block> blocks = {{"Hello", "bye"}};
    const std::string script = fixtures::make_bin(blocks), dump = fixtures::dump_of(blocks);
    const std::string translated = fixtures::dump_of({{"Bonjour", "au revoir"}});
    const std::string retranslated = fixtures::dump_of({{"Salut", "au revoir"}});
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", script));
    ASSERT_TRUE(fixtures::write_file(dir / "s.txt", translated));
    ASSERT_TRUE(fixtures::write_file(dir / "s.txt~", "an older backup"));
    const std::string note = "bindump: \"s.txt\": the earlier dump differs and is kept as \"s.txt~\"\n";
    const struct {
        const char* what;
        std::string edit;  // written to s.txt before the run, when not empty
        std::string err, backup;
    } runs[] = {
        {"over a translation", "", note, translated},
        {"over an identical dump", "", "", translated},
        {"over a later translation", retranslated, note, retranslated},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.what);
        if (!r.edit.empty()) {
            ASSERT_TRUE(fixtures::write_file(dir / "s.txt", r.edit));
        }
        const support::Run run = support::run_program(BINDUMP, {"s.bin"}, {dir.path()});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, r.err);
        EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()),
                                       {{"s.bin", script}, {"s.txt", dump}, {"s.txt~", r.backup}}));
    }
}

// Positions are 32-bit sums, as the format defines them: an offset of 0xFFFFFFE8 reaches
// 24 bytes back from its block, not 4 GiB forward.
TEST(DumperCli, OffsetsThatReachBackLandWhereTheFormatPutsThem) {
    support::TempDir dir;
    std::string script = fixtures::make_bin({{"one"}});  // block at 64, its entry at 80
    fixtures::put_bytes(script, 40, std::string("back", 5));
    fixtures::put_u32le(script, 64 + 20, 0xFFFFFFE8);
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", script));
    const support::Run run = support::run_program(BINDUMP, {"s.bin"}, {dir.path()});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(support::read_file(dir / "s.txt"), fixtures::dump_of({{"back"}}));
}

}  // namespace
