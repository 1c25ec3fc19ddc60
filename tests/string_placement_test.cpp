// String placement over scripts in memory: which strings stay in place, which move, and
// that dumping the new script gives back exactly the edited dump.
#include <gtest/gtest.h>

#include "bin_script.hpp"
#include "ctd_script.hpp"
#include "dumper_text.hpp"
#include "fixtures.hpp"
#include "little_endian.hpp"
#include "process.hpp"
#include "rebuilt_output.hpp"
#include "recording.hpp"
#include "script_formats.hpp"
#include "script_text.hpp"
#include "string_placement.hpp"

namespace {

using fixtures::Block;

using Format = support::ScriptFormatCase;
const Format& bin = support::bin_case;
const Format& ctd = support::ctd_case;

struct Inserted {
    dumpers::Placement placement;
    std::string script;  // the new script, when placed
    std::string moves;   // "p" in place, "m" moved, per changed string
};

Inserted insert(const Format& f, const std::string& script, const std::vector<Block>& edited) {
    frame::MemoryInput input(script);
    frame::Diagnostics diagnostics("test", recording::null_stream());
    const dumpers::ScriptLayout layout = support::must(dumpers::read_layout(input, "s", *f.format, diagnostics));
    const std::string text = fixtures::dump_of(edited);
    const dumpers::ScriptDumperText dumper(input, layout, false);
    const dumpers::ReadDump read = dumpers::read_dump(text, layout.section_sizes, dumper);
    EXPECT_FALSE(read.fault);
    Inserted inserted{dumpers::place_strings(input, layout, text, read.strings, false), {}, {}};
    for (const dumpers::PlacedString& placed : inserted.placement.changed) inserted.moves += placed.moved ? "m" : "p";
    if (inserted.placement.fault) return inserted;
    recording::MemoryFile file;
    const rebuild::RebuildResult result = rebuild::write_rebuilt(input, inserted.placement.output, file);
    EXPECT_EQ(result.read.error(), 0);
    inserted.script = file.bytes;
    return inserted;
}

class StringPlacementTest : public testing::TestWithParam<Format> {};

TEST_P(StringPlacementTest, UnchangedDumpGivesTheSameBytes) {
    const std::vector<Block> blocks = {{"one", "<start>two<end>\n\n"}, {}, {"three"}};
    const std::string script = GetParam().script(blocks, fixtures::BlockLayout::reversed);
    const Inserted inserted = insert(GetParam(), script, blocks);
    EXPECT_TRUE(inserted.placement.changed.empty());
    EXPECT_EQ(inserted.script, script);
}

struct EditCase {
    const char* name;
    std::string edited;  // the new first string; the rest stay
    const char* moves;
};

TEST_P(StringPlacementTest, PlacesEachChangeAndDumpsBackExactly) {
    const EditCase cases[] = {
        {"shorter", "hi", "p"},
        {"same size", "HELLO", "p"},
        {"empty", "", "p"},
        {"longer", "hello, world", "m"},
        {"markers and newlines", "<end>\n\n\n", "m"},
    };
    const std::vector<Block> blocks = {{"hello", "next"}, {"other block"}};
    const std::string script = GetParam().script(blocks, fixtures::BlockLayout::reversed);
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Block> edited = blocks;
        edited[0][0] = c.edited;
        const Inserted inserted = insert(GetParam(), script, edited);
        ASSERT_FALSE(inserted.placement.fault) << inserted.placement.fault->why;
        EXPECT_EQ(inserted.moves, c.moves);
        EXPECT_EQ(support::script_text(*GetParam().format, inserted.script), fixtures::dump_of(edited));
        // Nothing but the string's own bytes, its offset and the appended string changes.
        const std::uint64_t string_at = 96 + GetParam().first_string(2);  // block 1 lies at 96
        std::size_t differing = 0;
        for (std::size_t i = 0; i < script.size(); ++i) {
            const bool own = i >= string_at && i < string_at + 6;
            const bool offset = i >= GetParam().offset_at(0) + 32 && i < GetParam().offset_at(0) + 36;
            if (script[i] != inserted.script[i] && !own && !offset) ++differing;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(inserted.script.size(), script.size() + (c.moves[0] == 'm' ? c.edited.size() + 1 : 0));
    }
}

// Strings may share bytes: a string whose bytes another one also reads moves, whatever
// its length, and the other one stays as it was.
TEST_P(StringPlacementTest, StringsSharingBytesMove) {
    std::string script = GetParam().script({{"hello", "unused tail"}}, fixtures::BlockLayout::reversed);
    fixtures::put_u32le(script, GetParam().offset_at(1), GetParam().first_offset(2) + 2);  // "llo"
    ASSERT_EQ(support::script_text(*GetParam().format, script), fixtures::dump_of({{"hello", "llo"}}));
    for (const std::vector<Block>& edited :
         {std::vector<Block>{{"HELLO", "llo"}}, std::vector<Block>{{"hello", "LL"}}}) {
        const Inserted inserted = insert(GetParam(), script, edited);
        ASSERT_FALSE(inserted.placement.fault);
        EXPECT_EQ(inserted.moves, "m");
        EXPECT_EQ(support::script_text(*GetParam().format, inserted.script), fixtures::dump_of(edited));
    }
}

// Moved strings of the same new bytes point at one copy, however many there are; strings
// that differ by a byte, or one that is the other's start, get copies of their own.
TEST_P(StringPlacementTest, MovedStringsOfTheSameBytesShareOneCopy) {
    const std::vector<Block> blocks = {Block(300, "no"), {"no", "no"}, {"no"}};
    const std::string script = GetParam().script(blocks, fixtures::BlockLayout::reversed);
    const std::vector<Block> edited = {Block(300, "Yes!!"), {"Yes!?", "Yes!!"}, {"Yes!"}};
    const Inserted inserted = insert(GetParam(), script, edited);
    ASSERT_FALSE(inserted.placement.fault) << inserted.placement.fault->why;
    EXPECT_EQ(inserted.moves, std::string(303, 'm'));
    // "Yes!!" once, then "Yes!?" and "Yes!", each with its 0 byte.
    EXPECT_EQ(inserted.script.size(), script.size() + 6 + 6 + 5);
    EXPECT_EQ(inserted.script.substr(script.size()), std::string("Yes!!\0Yes!?\0Yes!\0", 17));
    const std::vector<dumpers::PlacedString>& changed = inserted.placement.changed;
    for (std::size_t i = 0; i < changed.size(); ++i) {
        const std::uint64_t expected = i == 300 ? script.size() + 6 : i == 302 ? script.size() + 12 : script.size();
        EXPECT_EQ(changed[i].position, expected) << i;
    }
    EXPECT_EQ(inserted.placement.shared, 300u);
    EXPECT_EQ(inserted.placement.saved, 300u * 6);
    EXPECT_EQ(support::script_text(*GetParam().format, inserted.script), fixtures::dump_of(edited));
    // A lone move shares nothing.
    const Inserted lone = insert(GetParam(), script, {Block(300, "no"), {"no", "Yes!!"}, {"no"}});
    EXPECT_EQ(lone.placement.shared, 0u);
    EXPECT_EQ(lone.placement.saved, 0u);
}

TEST_P(StringPlacementTest, RefusesWhatLooksLikeAnAddedString) {
    const std::string script = GetParam().script({{"only"}}, fixtures::BlockLayout::reversed);
    const Inserted inserted = insert(GetParam(), script, {{"only<end>\n\n<start>added"}});
    ASSERT_TRUE(inserted.placement.fault);
    EXPECT_EQ(inserted.placement.fault->section, 1u);
    EXPECT_EQ(inserted.placement.fault->string, 1u);
    EXPECT_EQ(inserted.placement.fault->line, 3u);
    EXPECT_TRUE(inserted.placement.output.pieces.empty());
    // A string that held the separator in the script may keep it.
    const std::string holding = GetParam().script({{"a<end>\n\n<start>b"}}, fixtures::BlockLayout::reversed);
    EXPECT_FALSE(insert(GetParam(), holding, {{"A<end>\n\n<start>B"}}).placement.fault);
}

// A script cut off by its end: a string moved after the end would become the tail of the
// last string (its 0 byte cut off) or the missing entries of a cut string table. Such a
// move is refused; a change in place is still made.
TEST_P(StringPlacementTest, RefusesToMoveAfterWhatIsCutOff) {
    std::string unterminated = GetParam().script({{"short", "tail"}}, fixtures::BlockLayout::in_order);
    unterminated.pop_back();
    std::string cut_table = GetParam().script({{"a", "b", "c"}}, fixtures::BlockLayout::in_order);
    cut_table.resize(GetParam().offset_at(1));  // from the second entry's offset on
    const struct {
        std::string script;
        std::vector<Block> moving;
    } cases[] = {{unterminated, {{"a much longer first string", "tail"}}}, {cut_table, {{"a longer one"}}}};
    for (const auto& c : cases) {
        const Inserted inserted = insert(GetParam(), c.script, c.moving);
        ASSERT_TRUE(inserted.placement.fault);
        EXPECT_NE(inserted.placement.fault->why.find("cut off by the end of the input"), std::string::npos);
        EXPECT_TRUE(inserted.placement.output.pieces.empty());
    }
    const Inserted in_place = insert(GetParam(), unterminated, {{"SHORT", "tail"}});
    ASSERT_FALSE(in_place.placement.fault);
    EXPECT_EQ(in_place.moves, "p");
    EXPECT_EQ(support::script_text(*GetParam().format, in_place.script), fixtures::dump_of({{"SHORT", "tail"}}));
}

// Block records that all name one block: the layout keeps no more strings than the script
// has room for table entries, however many records there are.
TEST_P(StringPlacementTest, RecordsSharingOneBlockAreTurnedAway) {
    Block block;
    for (int i = 0; i < 1000; ++i) block.push_back("s");
    const std::string one = GetParam().script({block}, fixtures::BlockLayout::in_order);
    const auto sharing = [&one](std::uint32_t records) {
        // `records` records, each naming the block, which follows them and the 32 bytes
        // after the records as one record had them.
        std::string script;
        for (std::uint32_t r = 0; r < records; ++r) {
            script += frame::u32le_bytes(32 * records + 32) + one.substr(4, 28);
        }
        return script + one.substr(32);
    };
    for (const std::uint32_t records : {1u, 100u}) {
        const std::string script = sharing(records);
        frame::MemoryInput input(script);
        frame::Diagnostics diagnostics("test", recording::null_stream());
        const dumpers::ScriptLayout layout =
            support::must(dumpers::read_layout(input, "s", *GetParam().format, diagnostics));
        EXPECT_EQ(layout.too_many, records == 100) << records;
        EXPECT_LE(layout.strings.size(), script.size() / 4);
        if (records == 1) {
            EXPECT_EQ(layout.strings.size(), 1000u);
        }
    }
}

// The script's strings are measured and compared in position order: stored out of table
// order (as moved strings are), they cost about the reads of the same strings in order,
// not a window read each (3,000 here).
TEST_P(StringPlacementTest, ShuffledScriptCostsTheReadsOfOneInOrder) {
    Block block;
    for (int i = 0; i < 3000; ++i) block.push_back("string " + std::to_string(i) + std::string(40, 'x'));
    Block edited = block;
    edited[1234] = "changed";
    const auto reads = [&](fixtures::StringOrder order) {
        const std::string script = GetParam().script({block}, fixtures::BlockLayout::reversed, order);
        recording::CountingInput input(script);
        frame::Diagnostics diagnostics("test", recording::null_stream());
        const dumpers::ScriptLayout layout =
            support::must(dumpers::read_layout(input, "s", *GetParam().format, diagnostics));
        const std::string text = fixtures::dump_of({edited});
        const dumpers::ScriptDumperText dumper(input, layout, false);
        const dumpers::ReadDump read = dumpers::read_dump(text, layout.section_sizes, dumper);
        EXPECT_FALSE(read.fault);
        const dumpers::Placement placement = dumpers::place_strings(input, layout, text, read.strings, false);
        EXPECT_EQ(placement.changed.size(), 1u);
        return input.reads;
    };
    const std::uint64_t in_order = reads(fixtures::StringOrder::table);
    EXPECT_LE(reads(fixtures::StringOrder::shuffled), 2 * in_order + 2) << in_order;
}

INSTANTIATE_TEST_SUITE_P(Formats, StringPlacementTest, testing::Values(bin, ctd),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
