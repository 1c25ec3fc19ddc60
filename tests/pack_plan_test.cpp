// The packing plan over archives in memory: which entry each folder file stands for, where
// changed files go, and that every other byte of the archive stays as it was.
#include <gtest/gtest.h>

#include "archive_walk.hpp"
#include "fixtures.hpp"
#include "pack_plan.hpp"
#include "process.hpp"
#include "rebuilt_output.hpp"
#include "recording.hpp"

namespace {

using fixtures::pattern;
using fixtures::sectors_of;

archive::ArchiveEntries entries_of(const std::string& bytes) {
    frame::MemoryInput input(bytes);
    frame::ByteReader reader(input);
    return support::must(archive::read_entries(reader));
}

TEST(PackPlanTest, LastNamesakeTakesTheFileAndSkippedEntriesAreKept) {
    const std::string bytes = fixtures::make_dat({
        {5, 1, {{"a", 1, 1, "first"}, {"../x", 2, 1, "unsafe"}, {"b", 3, 1, "b"}}},
        {5, 10, {{"a", 1, 1, "second"}}},
        {7, 20, {{"a", 1, 1, "other table"}}},
    });
    const archive::ArchiveEntries entries = entries_of(bytes);
    ASSERT_EQ(entries.entries.size(), 3u);
    const archive::PackEntry& a = entries.entries[entries.find("Table 5", "a")];
    EXPECT_EQ(a.data_at, 11u * 2048);  // the second table's
    EXPECT_EQ(entries.entries[entries.find("Table 7", "a")].data_at, 21u * 2048);
    EXPECT_EQ(entries.find("Table 5", "../x"), archive::ArchiveEntries::none);
    EXPECT_EQ(entries.namesakes, 1u);
    EXPECT_EQ(entries.first_namesake, "Table 5, entry 1");
    EXPECT_EQ(entries.folders.size(), 2u);
}

struct PackCase {
    const char* name;
    const char* file;      // the changed file, folder/name
    std::string contents;  // its new bytes
    bool moved;
    std::uint64_t sectors;
};

void PrintTo(const PackCase& c, std::ostream* out) { *out << c.name; }

// Table 3 at sector 1: small (2 sectors at 1), one (1 at 3), wide (2 at 4) and inner (1 at
// 5), whose sector is also wide's second: they share it.
const std::vector<fixtures::DatTable> tables = {
    {3,
     1,
     {{"small", 1, 2, pattern("small", 4096)},
      {"one", 3, 1, pattern("one", 2048)},
      {"wide", 4, 2, pattern("wide", 4096)},
      {"inner", 5, 1, ""}}},
};

class PackPlanCase : public testing::TestWithParam<PackCase> {};

TEST_P(PackPlanCase, PlacesTheFileAndKeepsEveryOtherByte) {
    const PackCase& c = GetParam();
    const std::string archive = fixtures::make_dat(tables);
    const archive::ArchiveEntries entries = entries_of(archive);
    const std::string path = c.file;
    const std::size_t changed = entries.find(path.substr(0, path.find('/')), path.substr(path.find('/') + 1));
    ASSERT_NE(changed, archive::ArchiveEntries::none);
    frame::MemoryInput input(archive), file(c.contents);

    const archive::PackPlan plan = archive::plan_pack(entries, archive.size(), {{changed, &file}});

    ASSERT_EQ(plan.placed.size(), 1u);
    EXPECT_EQ(plan.placed[0].moved, c.moved);
    EXPECT_EQ(plan.placed[0].sectors, c.sectors);
    recording::MemoryFile out;
    ASSERT_EQ(rebuild::write_rebuilt(input, plan.output, out).read.error(), 0);
    // Every entry extracts as before but the changed one, which extracts as its file padded
    // to whole sectors.
    const archive::ArchiveEntries after = entries_of(out.bytes);
    ASSERT_EQ(after.entries.size(), entries.entries.size());
    for (std::size_t i = 0; i < entries.entries.size(); ++i) {
        const archive::PackEntry& old_entry = entries.entries[i];
        const archive::PackEntry& new_entry = after.entries[i];
        SCOPED_TRACE(old_entry.path());
        const auto extract = [](const std::string& bytes, const archive::PackEntry& e) {
            std::string data = bytes.substr(std::min<std::size_t>(e.data_at, bytes.size()), e.sectors * 2048ull);
            return sectors_of(data, e.sectors);
        };
        EXPECT_EQ(extract(out.bytes, new_entry),
                  i == changed ? sectors_of(c.contents, c.sectors) : extract(archive, old_entry));
    }
    // Outside the changed file's old sectors and its entry's size and start, no byte of the
    // archive changed; the archive grew by what was moved.
    const archive::PackEntry& entry = entries.entries[changed];
    for (std::size_t i = 0; i < archive.size(); ++i) {
        const bool own_data = !c.moved && i >= entry.data_at && i < entry.data_at + entry.sectors * 2048ull;
        const bool own_fields =
            i >= entry.entry_at + archive::size_field_at && i < entry.entry_at + archive::start_field_at + 4;
        if (!own_data && !own_fields) {
            ASSERT_EQ(out.bytes[i], archive[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(plan.grown_sectors, c.moved ? c.sectors : 0);
    EXPECT_EQ(out.bytes.size(), c.moved ? (fixtures::sector * (7 + c.sectors)) : archive.size());
}

INSTANTIATE_TEST_SUITE_P(Changes, PackPlanCase,
                         testing::Values(PackCase{"smaller", "Table 3/small", pattern("s", 100), false, 1},
                                         PackCase{"same_size", "Table 3/one", pattern("o", 2048), false, 1},
                                         PackCase{"emptied", "Table 3/small", "", false, 0},
                                         PackCase{"larger", "Table 3/one", pattern("o", 2049), true, 2},
                                         PackCase{"shares_its_sectors", "Table 3/wide", pattern("w", 10), true, 1},
                                         PackCase{"shared_by_another", "Table 3/inner", pattern("i", 10), true, 1}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(PackPlanTest, MovedFilesFollowEachOtherPastTheEnd) {
    const std::string archive = fixtures::make_dat(tables);
    const archive::ArchiveEntries entries = entries_of(archive);
    const std::string big = pattern("big", 5000), bigger = pattern("bigger", 7000);
    frame::MemoryInput first(big), second(bigger);
    const archive::PackPlan plan =
        archive::plan_pack(entries, archive.size(),
                           {{entries.find("Table 3", "small"), &first}, {entries.find("Table 3", "one"), &second}});
    ASSERT_EQ(plan.placed.size(), 2u);
    // The archive ends with sector 6 (7 sectors); starts count from the table's base sector 1.
    EXPECT_EQ(plan.placed[0].start, 6u);
    EXPECT_EQ(plan.placed[1].start, 6u + 3);
    EXPECT_EQ(plan.grown_sectors, 7u);
}

// Two table records over one file table: each entry is read for two folders, so a change
// from one folder could only change the other's file too.
TEST(PackPlanTest, EntriesOfTwoTablesAreNeitherRewrittenNorMoved) {
    const std::string archive = fixtures::make_dat({{1, 1, {{"a", 1, 1, "a"}}}, {2, 1, {{"a", 1, 1, "a"}}}});
    const archive::ArchiveEntries entries = entries_of(archive);
    ASSERT_EQ(entries.entries.size(), 2u);
    const std::string smaller = "b", larger = pattern("larger", 5000);
    for (const std::string* bytes : {&smaller, &larger}) {
        frame::MemoryInput file(*bytes);
        const archive::PackPlan plan =
            archive::plan_pack(entries, archive.size(), {{entries.find("Table 1", "a"), &file}});
        EXPECT_TRUE(plan.placed.empty());
        ASSERT_EQ(plan.unplaced.size(), 1u);
        EXPECT_STREQ(plan.unplaced[0].why, "its entry's size and start are shared with other bytes");
        EXPECT_TRUE(plan.output.pieces.empty());
    }
}

// Bytes the walk reads that a change would otherwise write over or run into: the first
// byte of an empty table's file table inside a file's data, a size field inside another
// entry's data, and a file table cut off by the end of the archive.
TEST(PackPlanTest, NeverChangesWhatTheWalkReadsElsewhere) {
    const std::string zero_first = std::string(1, '\0') + pattern("a", 100);
    std::string cut_table = fixtures::make_dat({{1, 1, {{"a", 2, 1, pattern("a", 2048)}, {"b", 3, 1, "b"}}}});
    cut_table.resize(2048 + 48 + 20);  // in the second entry
    const struct {
        const char* name;
        std::string archive;
        const char* name_in_table_1;
        std::string contents;
        const char* unplaced;  // why it is not placed; null when it is moved
    } cases[] = {
        // Table 2 has no entries; its terminating byte is the first byte of a's data.
        {"empty_table", fixtures::make_dat({{1, 1, {{"a", 1, 1, zero_first}}}, {2, 2, {}}}), "a", pattern("x", 100),
         nullptr},
        // raw is the file table's own sector: b's size field lies in its data.
        {"size_field_in_data", fixtures::make_dat({{1, 1, {{"raw", 0, 1, ""}, {"b", 1, 2, pattern("b", 4096)}}}}), "b",
         pattern("x", 100), "its entry's size and start are shared with other bytes"},
        {"cut_off_table", cut_table, "a", pattern("x", 100),
         "the archive is cut off by its end, and what is put after the end would become part of what was cut off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const archive::ArchiveEntries entries = entries_of(c.archive);
        const std::size_t changed = entries.find("Table 1", c.name_in_table_1);
        ASSERT_NE(changed, archive::ArchiveEntries::none);
        frame::MemoryInput input(c.archive), file(c.contents);
        const archive::PackPlan plan = archive::plan_pack(entries, c.archive.size(), {{changed, &file}});
        if (c.unplaced) {
            ASSERT_EQ(plan.unplaced.size(), 1u);
            EXPECT_STREQ(plan.unplaced[0].why, c.unplaced);
            EXPECT_TRUE(plan.output.pieces.empty());
            continue;
        }
        ASSERT_EQ(plan.placed.size(), 1u);
        EXPECT_TRUE(plan.placed[0].moved);
        recording::MemoryFile out;
        ASSERT_EQ(rebuild::write_rebuilt(input, plan.output, out).read.error(), 0);
        EXPECT_EQ(entries_of(out.bytes).entries.size(), entries.entries.size());
    }
}

// Table records that all name one file table: no more entries are met than the archive
// has room for entries of its own, however many records there are, and whether or not
// the entries are kept (unsafe names are skipped, but their bytes are still recorded).
TEST(PackPlanTest, TablesSharingOneFileTableAreTurnedAway) {
    std::vector<fixtures::DatFile> files;
    for (int f = 0; f < 10; ++f) files.push_back({"f" + std::to_string(f), 1, 0, ""});
    std::vector<fixtures::DatFile> unsafe = files;
    for (fixtures::DatFile& file : unsafe) file.name = "../" + file.name;
    std::vector<fixtures::DatTable> skipped;
    for (std::uint32_t id = 1; id <= 100; ++id) skipped.push_back({id, 2, unsafe});
    EXPECT_TRUE(entries_of(fixtures::make_dat(skipped)).too_many);
    for (const std::uint32_t records : {2u, 100u}) {
        std::vector<fixtures::DatTable> shared;
        for (std::uint32_t id = 1; id <= records; ++id) shared.push_back({id, 2, files});
        const std::string bytes = fixtures::make_dat(shared);
        const archive::ArchiveEntries entries = entries_of(bytes);
        EXPECT_EQ(entries.too_many, records == 100) << records;
        EXPECT_LE(entries.entries.size(), bytes.size() / 48);
        if (records == 2) {
            EXPECT_EQ(entries.entries.size(), 20u);
        }
    }
}

TEST(PackPlanTest, DiffersFromExtractionByBytesAndLength) {
    const std::string archive = fixtures::make_dat(tables);
    const archive::ArchiveEntries entries = entries_of(archive);
    const archive::PackEntry& one = entries.entries[entries.find("Table 3", "one")];
    frame::MemoryInput input(archive);
    const std::string same = archive.substr(one.data_at, 2048);
    std::string flipped = same;
    flipped[2047] ^= 1;
    for (const auto& [bytes, differs] : {std::pair<std::string, bool>{same, false},
                                         {flipped, true},
                                         {same.substr(0, 2047), true},
                                         {same + '\0', true}}) {
        frame::MemoryInput file(bytes);
        EXPECT_EQ(support::must(archive::differs_from_extraction(input, one, file)), differs);
    }
    // Past the end of a cut-off archive, korbex extracts zeros.
    const std::string cut = archive.substr(0, one.data_at + 100);
    frame::MemoryInput cut_input(cut);
    const std::string zeros_after = sectors_of(same.substr(0, 100), 1);
    frame::MemoryInput file(zeros_after);
    EXPECT_FALSE(support::must(archive::differs_from_extraction(cut_input, one, file)));
}

// A file as korbex leaves an entry whose size field reaches far past the archive's end:
// its first bytes, then a hole. Reads of it are counted.
class HoledFile final : public frame::Input {
public:
    HoledFile(std::string head, std::uint64_t size, std::uint64_t late_data)
        : head_(std::move(head)), size_(size), late_data_(late_data) {}
    std::uint64_t size() const override { return size_; }
    frame::Status read_at(std::uint64_t position, void* destination, std::size_t count) const override {
        read_ += count;
        auto* bytes = static_cast<char*>(destination);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t at = position + i;
            bytes[i] = at < head_.size() ? head_[at] : at == late_data_ ? 'x' : '\0';
        }
        return {};
    }
    std::uint64_t data_from(std::uint64_t position) const override {
        if (position < head_.size()) return position;
        return position <= late_data_ && late_data_ < size_ ? late_data_ / 4096 * 4096 : size_;
    }
    mutable std::uint64_t read_ = 0;

private:
    std::string head_;
    std::uint64_t size_, late_data_;
};

// Its holes are not read: a size field cannot make the comparison's time follow it.
TEST(PackPlanTest, HolesPastTheArchivesEndAreNotRead) {
    const std::uint32_t sectors = 0x100000;  // 2 GiB
    const std::string archive = fixtures::make_dat({{1, 1, {{"huge", 1, sectors, pattern("head", 2048)}}}});
    const archive::ArchiveEntries entries = entries_of(archive);
    const archive::PackEntry& huge = entries.entries[entries.find("Table 1", "huge")];
    frame::MemoryInput input(archive);
    const std::uint64_t length = std::uint64_t{sectors} * 2048;
    const std::string head = archive.substr(huge.data_at);
    const HoledFile untouched(head, length, length);
    EXPECT_FALSE(support::must(archive::differs_from_extraction(input, huge, untouched)));
    EXPECT_LT(untouched.read_, 1u << 20);
    // A byte of data deep in the hole is found and compared.
    const HoledFile changed(head, length, length / 2 + 7);
    EXPECT_TRUE(support::must(archive::differs_from_extraction(input, huge, changed)));
    EXPECT_LT(changed.read_, 1u << 20);
}

}  // namespace
