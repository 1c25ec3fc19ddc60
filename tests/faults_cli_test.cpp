// Faults are never silent through the real programs: failed reads, a closed or full
// standard output, a full disk; and every name in a message is quoted.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using fixtures::pattern;

// The tool runs with its reads of bytes [from, to) of any file failing with EIO.
support::RunOptions failing_reads(const std::string& directory, std::uint64_t from, std::uint64_t to) {
    support::RunOptions options{directory};
    options.environment = {{"LD_PRELOAD", PRELOADED_FAULTS},
                           {"TOOLS_FAILING_READS", std::to_string(from) + "," + std::to_string(to)},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    return options;
}

TEST(ReadFaultCli, ExtractorReportsTheEntryAndGoesOn) {
    SKIP_UNLESS_SUPPORTED(preloading);
    support::TempDir dir;
    const std::string a = pattern("a", 2048), b = pattern("b", 4 * 2048), c = pattern("c", 2048);
    // b lies past the 64 KiB that hold the directory and the file table.
    ASSERT_TRUE(fixtures::write_file(dir / "r.dat",
                                     fixtures::make_dat({{1, 1, {{"a", 1, 1, a}, {"b", 40, 4, b}, {"c", 50, 1, c}}}})));
    // The third sector of b, at byte (1 + 40 + 2) × 2048.
    const support::Run run =
        support::run_program(KORBEX, {"r.dat"}, failing_reads(dir.path(), 43 * 2048, 43 * 2048 + 1));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "Table 1\\a  [1\\3]\nTable 1\\b  [2\\3]\nTable 1\\c  [3\\3]\n");
    EXPECT_EQ(run.err, "korbex: \"r.dat\": Table 1, entry 2: cannot read: " + support::system_words(EIO) + "\n");
    EXPECT_EQ(support::read_file(dir / "r/Table 1/a"), a);
    EXPECT_EQ(support::read_file(dir / "r/Table 1/c"), c);
    // b keeps its size; what could not be read is zeros.
    const std::string copied = support::read_file(dir / "r/Table 1/b");
    ASSERT_EQ(copied.size(), b.size());
    EXPECT_EQ(copied.substr(4096), std::string(4096, '\0'));
}

// An image whose hidden file table cannot be read is turned away before anything is made.
TEST(ReadFaultCli, UnreadableHiddenTableLeavesNoFolder) {
    SKIP_UNLESS_SUPPORTED(preloading);
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "disc.iso",
                                     fixtures::flatten(fixtures::image_patches(fixtures::numbered_hidden_files()))));
    const std::uint64_t table_at = 1189888;  // the table's last entry
    const support::Run run = support::run_program(VIMLORN, {"disc.iso"},
                                                  failing_reads(dir.path(), table_at + 143 * 32, table_at + 144 * 32));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vimlorn: \"disc.iso\": hidden file table: cannot read: " + support::system_words(EIO) + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "ISO"));
}

// A failed read of the ISO 9660 volume descriptors is not the end of the set: vimpack,
// which would write their size fields, stops before it writes anything.
TEST(ReadFaultCli, UnreadableVolumeDescriptorsStopVimpack) {
    SKIP_UNLESS_SUPPORTED(preloading);
    support::TempDir dir;
    std::vector<fixtures::Patch> patches = fixtures::image_patches(fixtures::numbered_hidden_files());
    for (fixtures::Patch& patch : fixtures::iso_descriptors(888, 1)) patches.push_back(std::move(patch));
    ASSERT_TRUE(fixtures::write_file(dir / "disc.iso", fixtures::flatten(patches)));
    ASSERT_TRUE(support::make_dir(dir / "ISO"));
    const std::uint64_t first_descriptor = 16 * 2048;
    const support::Run run =
        support::run_program(VIMPACK, {"disc.iso"}, failing_reads(dir.path(), first_descriptor, first_descriptor + 1));
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "vimpack: \"disc.iso\": ISO 9660 volume descriptors: cannot read: " + support::system_words(EIO) + "\n");
    EXPECT_EQ(support::list_tree(dir.path()), (std::vector<std::string>{"ISO", "disc.iso"}));
}

TEST(ReadFaultCli, DumperReportsTheStringAndGoesOn) {
    SKIP_UNLESS_SUPPORTED(preloading);
    support::TempDir dir;
    const std::string big(100000, 'x');
    const std::string script = fixtures::make_bin({{"first", big, "after"}}, fixtures::BlockLayout::in_order);
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", script));
    // Inside the long string, past the window that holds the header, table and first string.
    const support::Run run = support::run_program(BINDUMP, {"s.bin"}, failing_reads(dir.path(), 80000, 80001));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "bindump: \"s.bin\": block 1, string 2: cannot read: " + support::system_words(EIO) + "\n");
    const std::string dump = support::read_file(dir / "s.txt");
    EXPECT_EQ(dump.substr(0, 29), "[FILE 1]\n\n<start>first<end>\n\n");
    EXPECT_NE(dump.find("<end>\n\n<start>after<end>\n\n\n\n\n"), std::string::npos);
    EXPECT_LT(dump.size(), fixtures::dump_of({{"first", big, "after"}}).size());
}

// A dump saved over while the dumper compares it with the new dump (an editor writes a
// new file and renames it into place): the compared one was equal, so what is at the name
// is left as it is, and that is the save.
TEST(ReadFaultCli, ADumpSavedDuringTheRunIsKept) {
    SKIP_UNLESS_SUPPORTED(preloading);
    support::TempDir dir;
    const std::vector<fixtures::Block> blocks = {{"Hello", "bye"}};
    const std::string script = fixtures::make_bin(blocks), dump = fixtures::dump_of(blocks);
    ASSERT_TRUE(fixtures::write_file(dir / "s.bin", script));
    ASSERT_TRUE(fixtures::write_file(dir / "s.txt", dump));  // the same as the new dump
    support::RunOptions options{dir.path()};
    options.environment = {{"LD_PRELOAD", PRELOADED_FAULTS},
                           {"TOOLS_SAVE_WHILE_READ", dir / "s.txt"},
                           {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
    const support::Run run = support::run_program(BINDUMP, {"s.bin"}, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(
        support::same_tree(support::read_tree(dir.path()), {{"s.bin", script}, {"s.txt", "saved meanwhile\n"}}));
}

// A closed pipe or a full standard output never stops the files and is reported once.
TEST(StandardOutputCli, ClosedPipeIsReportedOnceAndTheFilesAreWritten) {
    support::TempDir dir;
    std::vector<fixtures::DatFile> files;
    for (int i = 0; i < 3000; ++i) files.push_back({"file" + std::to_string(i), 1, 1, ""});
    ASSERT_TRUE(fixtures::write_file(dir / "p.dat", fixtures::make_dat({{1, 1, files}})));
    support::RunOptions closed{dir.path()};
    closed.stdout_closed = true;
    const support::Run run = support::run_program(KORBEX, {"p.dat"}, closed);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "korbex: standard output: cannot write: " + support::system_words(EPIPE) + "\n");
    EXPECT_EQ(support::list_tree(dir / "p/Table 1").size(), 3000u);
}

TEST(StandardOutputCli, FullDeviceIsReportedOnce) {
    SKIP_UNLESS_SUPPORTED(full_device);
    support::TempDir dir;
    std::vector<fixtures::DatFile> files;
    for (int i = 0; i < 3000; ++i) files.push_back({"file" + std::to_string(i), 1, 1, ""});
    ASSERT_TRUE(fixtures::write_file(dir / "p.dat", fixtures::make_dat({{1, 1, files}})));
    support::RunOptions full{dir.path()};
    full.stdout_file = "/dev/full";
    const struct {
        const char* program;
        std::vector<std::string> arguments;
    } runs[] = {{KORBEX, {}}, {KORBEX, {"p.dat"}}, {BINDUMP, {"p.dat"}}, {CTDDUMP, {"--help"}}};
    for (const auto& r : runs) {
        SCOPED_TRACE(std::string(r.program) + " " + (r.arguments.empty() ? "" : r.arguments[0]));
        const support::Run run = support::run_program(r.program, r.arguments, full);
        EXPECT_EQ(run.status, 1);
        const std::string tool = std::filesystem::path(r.program).filename().string();
        EXPECT_EQ(run.err, tool + ": standard output: cannot write: " + support::system_words(ENOSPC) + "\n");
    }
}

// A full disk stops the run: the file is named, and the rest is said not to be extracted.
// One at a time, nothing after that file exists; with workers, files after it that were
// already being written may exist too, but nothing of theirs is shown.
TEST(FullDiskCli, RunStopsAtTheFirstFullWrite) {
    support::TempDir dir;
    const std::string disk = dir / "disk";
    ASSERT_TRUE(support::make_dir(disk));
    if (const std::optional<support::Unavailable> no_disk = support::mount_small_disk(disk)) {
        GTEST_SKIP() << no_disk->why_not;
    }
    std::vector<fixtures::DatFile> files;
    for (std::uint32_t i = 0; i < 10; ++i) {
        files.push_back({"f" + std::to_string(i), 1 + 32 * i, 32, pattern("f", 100)});
    }
    const bool written = fixtures::write_file(disk + "/full.dat", fixtures::make_dat({{1, 1, files}})) &&
                         fixtures::write_file(disk + "/s.bin", fixtures::make_bin({{std::string(400000, 's')}})) &&
                         fixtures::write_file(disk + "/s.txt", "the translation");
    struct Extraction {
        support::Run run;
        std::vector<std::string> extracted;
    };
    const auto extract = [&](const char* workers) {
        support::RunOptions options{disk};
        options.environment = {{"TOOLS_EXTRACT_WORKERS", workers}};
        Extraction extraction{support::run_program(KORBEX, {"full.dat"}, options),
                              support::list_tree(disk + "/full/Table 1")};
        std::filesystem::remove_all(disk + "/full");
        return extraction;
    };
    const Extraction serial = extract("1"), parallel = extract("4");
    const support::Run bindump = support::run_program(BINDUMP, {"s.bin"}, {disk});
    const std::vector<std::string> left = support::list_tree(disk);
    const std::string earlier_dump = support::read_file(disk + "/s.txt");
    support::unmount(disk);

    ASSERT_TRUE(written);
    for (const Extraction* e : {&serial, &parallel}) {
        SCOPED_TRACE(e == &serial ? "serial" : "parallel");
        EXPECT_EQ(e->run.status, 1);
        const std::size_t lines = static_cast<std::size_t>(std::count(e->run.out.begin(), e->run.out.end(), '\n'));
        ASSERT_GT(lines, 0u);
        EXPECT_LT(lines, 10u);
        // The last line shown is the file that did not fit.
        const std::string last = "f" + std::to_string(lines - 1);
        EXPECT_EQ(e->run.err,
                  "korbex: \"" + support::joined("full/Table 1/" + last) +
                      "\": cannot write: No space left on device; the remaining entries were not extracted\n");
        EXPECT_GE(e->extracted.size(), lines);
    }
    EXPECT_EQ(serial.extracted.size(),
              static_cast<std::size_t>(std::count(serial.run.out.begin(), serial.run.out.end(), '\n')));
    EXPECT_EQ(bindump.status, 2);
    EXPECT_EQ(bindump.err, "bindump: \"s.txt\": cannot write: " + support::system_words(ENOSPC) + "\n");
    // The earlier dump is as it was, and no part of the new one is left.
    EXPECT_EQ(earlier_dump, "the translation");
    EXPECT_EQ(left, (std::vector<std::string>{"full.dat", "s.bin", "s.txt"}));
}

TEST(MessagesCli, TheInputPathIsQuoted) {
    support::TempDir dir;
    const support::Run run = support::run_program(KORBEX, {"nope\x1b[2J.dat"}, {dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "korbex: \"nope\\x1b[2J.dat\": " + support::system_words(ENOENT) + "\n");
}

}  // namespace

namespace {

// A FIFO given as the input is refused at once, never waited on.
TEST(MessagesCli, FifoInputIsRefusedWithoutWaiting) {
    SKIP_UNLESS_SUPPORTED(fifo);
    support::TempDir dir;
    ASSERT_TRUE(support::make_fifo(dir / "pipe.dat"));
    const support::Run run = support::run_program(KORBEX, {"pipe.dat"}, {dir.path()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "korbex: \"pipe.dat\": Illegal seek\n");
    EXPECT_EQ(support::list_tree(dir.path()), std::vector<std::string>{"pipe.dat"});
}

}  // namespace
