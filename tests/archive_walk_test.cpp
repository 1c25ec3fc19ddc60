// The archive walk over bytes in memory: where the directory and the file tables end.
#include <gtest/gtest.h>

#include <cerrno>

#include "archive_walk.hpp"
#include "fixtures.hpp"
#include "recording.hpp"

namespace {

// "" for a sound record, "?cut" for one cut off by the end, "?EIO" for a failed read.
std::string fault_mark(int fault) {
    if (fault == 0) return "";
    return fault == frame::error_cut_off ? "?cut" : fault == EIO ? "?EIO" : "?" + std::to_string(fault);
}

struct Recorder final : archive::ArchiveVisitor {
    bool table(const archive::TableRecord& table) override {
        log += "T" + std::to_string(table.id) + fault_mark(table.fault) + " ";
        return true;
    }
    bool file(const archive::TableRecord&, const archive::FileEntry& entry) override {
        log += entry.name + "@" + std::to_string(entry.data_at) + "#" + std::to_string(entry.sectors) + "[" +
               std::to_string(entry.number) + "/" + std::to_string(entry.count) + "]" + fault_mark(entry.fault) + " ";
        return true;
    }
    void unclosed(const archive::TableRecord* table, int fault) override {
        log += "unclosed " + (table ? "T" + std::to_string(table->id) : std::string("directory")) + fault_mark(fault) +
               " ";
    }
    std::string log;
};

std::string walk(const std::string& bytes, std::uint64_t failing_from = 0, std::uint64_t failing_to = 0) {
    recording::CountingInput input(bytes);
    input.failing_from = failing_from;
    input.failing_to = failing_to;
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

TEST(ArchiveWalkTest, EndOfInputEndsTheDirectoryAndTheFileTablesOnce) {
    const std::string bytes = fixtures::make_dat({{3, 1, {{"a", 9, 1, ""}, {"b", 9, 1, ""}}}});
    // Cut inside the second entry's size: it is counted, and faulty; the table's missing
    // closing entry is not a second fault.
    EXPECT_EQ(walk(bytes.substr(0, 2048 + 48 + 30)), "T3 a@20480#1[1/2] b@2048#0[2/2]?cut ");
    // Cut before the second entry: the table ends there, unclosed.
    EXPECT_EQ(walk(bytes.substr(0, 2048 + 48)), "T3 a@20480#1[1/1] unclosed T3?cut ");
    // A directory with no terminator, whose table lies past the end.
    EXPECT_EQ(walk(bytes.substr(0, 32)), "T3 unclosed T3?cut unclosed directory?cut ");
    // An id whose base sector is cut off.
    EXPECT_EQ(walk(bytes.substr(0, 6)), "T3?cut ");
    EXPECT_EQ(walk(bytes.substr(0, 3)), "unclosed directory?cut ");
    EXPECT_EQ(walk(""), "unclosed directory?cut ");
}

TEST(ArchiveWalkTest, FailedReadsAreFaultsNotTheEnd) {
    // File tables at sectors 40 and 80, outside the window that holds the directory.
    const std::string bytes = fixtures::make_dat({{3, 40, {{"a", 9, 1, ""}, {"b", 9, 1, ""}}}, {4, 80, {}}});
    // The first file table cannot be read: it ends there, and the walk goes on.
    EXPECT_EQ(walk(bytes, 40 * 2048, 40 * 2048 + 1), "T3 unclosed T3?EIO T4 ");
    // The directory cannot be read at all.
    EXPECT_EQ(walk(bytes, 0, 1), "unclosed directory?EIO ");
}

TEST(ArchiveWalkTest, PositionsDoNotWrapAt4GiB) {
    std::string bytes = fixtures::make_dat({{1, 1, {{"far", 0xFFFFFFFF, 0xFFFFFFFF, ""}}}});
    EXPECT_EQ(walk(bytes), "T1 far@" + std::to_string((1ull + 0xFFFFFFFFull) * 2048) + "#4294967295[1/1] ");
}

TEST(ArchiveWalkTest, TableNamesTakeTheIdAsSigned) {
    EXPECT_EQ(archive::table_folder_name(5), "Table 5");
    EXPECT_EQ(archive::table_folder_name(0xFFFFFFFF), "Table -1");
    EXPECT_EQ(archive::table_folder_name(0x80000000), "Table -2147483648");
}

}  // namespace
