// The archive walk over bytes in memory: where the directory and the file tables end.
#include <gtest/gtest.h>

#include "archive_walk.hpp"
#include "fixtures.hpp"

namespace {

struct Recorder final : archive::ArchiveVisitor {
    bool table(const archive::TableRecord& table) override {
        log += "T" + std::to_string(table.id) + (table.located ? "" : "?") + " ";
        return true;
    }
    void file(const archive::TableRecord&, const archive::FileEntry& entry) override {
        log += entry.name + "@" + std::to_string(entry.data_at) + "#" + std::to_string(entry.sectors) +
               "[" + std::to_string(entry.number) + "/" + std::to_string(entry.count) + "]" +
               (entry.complete ? "" : "?") + " ";
    }
    std::string log;
};

std::string walk(const std::string& bytes) {
    frame::MemoryInput input(bytes);
    frame::ByteReader reader(input);
    Recorder recorder;
    archive::walk_archive(reader, recorder);
    return recorder.log;
}

TEST(ArchiveWalkTest, VisitsTablesAndEntriesInOrder) {
    const std::string bytes = fixtures::make_dat({
        {7, 1, {{"a", 2, 1, ""}, {"b", 0, 3, ""}}},
        {0xFFFFFFFF, 5, {{"c", 2, 0, ""}}},
    });
    EXPECT_EQ(walk(bytes), "T7 a@6144#1[1/2] b@2048#3[2/2] T4294967295 c@14336#0[1/1] ");
}

TEST(ArchiveWalkTest, EndOfInputEndsTheDirectoryAndTheFileTables) {
    const std::string bytes = fixtures::make_dat({{3, 1, {{"a", 9, 1, ""}, {"b", 9, 1, ""}}}});
    // Cut inside the second entry's size: it is counted, but reported incomplete.
    EXPECT_EQ(walk(bytes.substr(0, 2048 + 48 + 30)), "T3 a@20480#1[1/2] b@2048#0[2/2]? ");
    // Cut before the second entry: the table ends there.
    EXPECT_EQ(walk(bytes.substr(0, 2048 + 48)), "T3 a@20480#1[1/1] ");
    // A directory with no terminator, whose table lies past the end.
    EXPECT_EQ(walk(bytes.substr(0, 32)), "T3 ");
    // An id whose base sector is cut off.
    EXPECT_EQ(walk(bytes.substr(0, 6)), "T3? ");
    EXPECT_EQ(walk(bytes.substr(0, 3)), "");
    EXPECT_EQ(walk(""), "");
}

TEST(ArchiveWalkTest, PositionsDoNotWrapAt4GiB) {
    std::string bytes = fixtures::make_dat({{1, 1, {{"far", 0xFFFFFFFF, 0xFFFFFFFF, ""}}}});
    EXPECT_EQ(walk(bytes), "T1 far@" + std::to_string((1ull + 0xFFFFFFFFull) * 2048) +
                               "#4294967295[1/1] ");
}

TEST(ArchiveWalkTest, TableNamesTakeTheIdAsSigned) {
    EXPECT_EQ(archive::table_folder_name(5), "Table 5");
    EXPECT_EQ(archive::table_folder_name(0xFFFFFFFF), "Table -1");
    EXPECT_EQ(archive::table_folder_name(0x80000000), "Table -2147483648");
}

}  // namespace
