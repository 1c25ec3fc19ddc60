// vimpack end to end, with vimlorn: an untouched ISO folder packs to the same bytes, and
// vimlorn of a packed image gives back exactly the edited folder, with every byte outside
// the changed files and fields as it was.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using Tree = std::map<std::string, std::string>;
using fixtures::HiddenFile;
using fixtures::Patch;
using fixtures::pattern;
using fixtures::sectors_of;

constexpr std::uint64_t sector = fixtures::sector;

struct Range {
    std::uint64_t begin, end;
};

// The start and size fields of entry `number` (from 1).
Range fields_of(std::uint64_t number) {
    const std::uint64_t at = fixtures::hidden_table_at + (number - 1) * 32 + 16;
    return {at, at + 8};
}
Range sectors_at(std::uint64_t start, std::uint64_t count) { return {start * sector, (start + count) * sector}; }
// The volume size field of the ISO 9660 descriptor in `descriptor`.
Range volume_size_in(std::uint64_t descriptor) { return {descriptor * sector + 80, descriptor * sector + 88}; }
// That field holding `sectors`: little-endian, then big-endian.
std::string volume_size_bytes(std::uint32_t sectors) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = bytes[7 - i] = static_cast<char>(sectors >> (8 * i));
    return bytes;
}

std::string read_range(const std::string& path, Range range) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(range.begin));
    std::string bytes(range.end - range.begin, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return in ? bytes : "";
}

// Whether `after` holds the bytes of `before` everywhere below the end of `before` but in
// `rewritten`: read by parts, so that images past 4 GiB are compared without being held,
// passing over what is a hole in both.
testing::AssertionResult same_outside(const std::string& before, const std::string& after,
                                      const std::vector<Range>& rewritten) {
    std::ifstream a(std::filesystem::u8path(before), std::ios::binary),
        b(std::filesystem::u8path(after), std::ios::binary);
    const std::uint64_t size = support::file_size(before);
    std::vector<char> x(1 << 20), y(1 << 20);
    for (std::uint64_t at = 0; at < size; at += x.size()) {
        at = std::min({support::next_data(before, at), support::next_data(after, at), size});
        if (at == size) break;
        a.seekg(static_cast<std::streamoff>(at));
        b.seekg(static_cast<std::streamoff>(at));
        const auto now = static_cast<std::size_t>(std::min<std::uint64_t>(x.size(), size - at));
        a.read(x.data(), static_cast<std::streamsize>(now));
        b.read(y.data(), static_cast<std::streamsize>(now));
        if (!a || !b) return testing::AssertionFailure() << "cannot read both below byte " << at + now;
        if (std::memcmp(x.data(), y.data(), now) == 0) continue;
        for (std::size_t i = 0; i < now; ++i) {
            const std::uint64_t byte = at + i;
            const bool allowed = std::any_of(rewritten.begin(), rewritten.end(),
                                             [&](const Range& r) { return r.begin <= byte && byte < r.end; });
            if (x[i] != y[i] && !allowed) return testing::AssertionFailure() << "byte " << byte << " changed";
        }
    }
    return testing::AssertionSuccess();
}

// The numbered files end with sector 887: FILE143.BIN's two sectors from 886.
constexpr std::uint64_t image_end_sector = 888;

std::vector<Patch> numbered_image(const std::function<void(std::vector<HiddenFile>&)>& change = {}) {
    std::vector<HiddenFile> files = fixtures::numbered_hidden_files();
    if (change) change(files);
    return fixtures::image_patches(files);
}

// The numbered image with a primary and a supplementary ISO 9660 descriptor that give it
// its 888 sectors.
std::vector<Patch> with_iso_descriptors(std::vector<Patch> patches) {
    for (Patch& patch : fixtures::iso_descriptors(image_end_sector, 1)) patches.push_back(std::move(patch));
    return patches;
}

void write(const std::string& iso, const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(fixtures::write_file(iso + "/" + name, bytes));
}

const std::string larger = pattern("larger", 2049), small = pattern("smaller", 100);
const std::string summary_none = "0 files changed: 0 in place, 0 moved; the image grew by 0 sectors\n";
// The line that names the folder read, before the files'.
const std::string from_iso = "Files from \"ISO\"\n";

struct Edit {
    const char* name;
    std::function<std::vector<Patch>()> image;
    std::function<void(const std::string& iso)> change;  // of the folder vimlorn made
    std::string out;
    std::string err;
    int status;
    Tree edited;                                            // what vimlorn gives back where it differs from that folder
    std::vector<Range> rewritten;                           // all that may differ below the input's end
    std::uint64_t grown_to = 0;                             // the output's size, when it grew
    std::vector<std::pair<Range, std::string>> holds = {};  // bytes the output must hold
    bool huge = false;
};

void PrintTo(const Edit& c, std::ostream* out) { *out << c.name; }

class VimpackEdit : public testing::TestWithParam<Edit> {};

TEST_P(VimpackEdit, VimlornGivesBackTheEditedFolder) {
    const Edit& c = GetParam();
    if (c.huge) SKIP_UNLESS_SUPPORTED(huge_files);
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "work"));
    ASSERT_TRUE(support::make_dir(dir / "again"));
    ASSERT_TRUE(fixtures::write_sparse_file(dir / "work/disc.iso", c.image()));
    support::run_program(VIMLORN, {"disc.iso"}, {dir / "work"});
    const Tree folder = support::read_tree(dir / "work/ISO");
    c.change(dir / "work/ISO");

    const support::Run run = support::run_program(VIMPACK, {"disc.iso"}, {dir / "work"});

    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, from_iso + c.out);
    EXPECT_EQ(run.err, c.err);
    support::run_program(VIMLORN, {"../work/disc.new.iso"}, {dir / "again"});
    Tree expected = folder;
    for (const auto& [name, bytes] : c.edited) expected[name] = bytes;
    EXPECT_TRUE(support::same_tree(support::read_tree(dir / "again/ISO"), expected));
    EXPECT_TRUE(same_outside(dir / "work/disc.iso", dir / "work/disc.new.iso", c.rewritten));
    EXPECT_EQ(support::file_size(dir / "work/disc.new.iso"),
              c.grown_to ? c.grown_to : support::file_size(dir / "work/disc.iso"));
    for (const auto& [range, bytes] : c.holds) EXPECT_EQ(read_range(dir / "work/disc.new.iso", range), bytes);
    // Its holes kept, where the file system keeps the input's.
    if (c.huge && support::allocated_size(dir / "work/disc.iso") < 64u << 20) {
        EXPECT_LT(support::allocated_size(dir / "work/disc.new.iso"), 64u << 20);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VimpackEdit,
    testing::Values(
        // FILE002.BIN: entry 3, two sectors from 604.
        Edit{"smaller",
             [] { return numbered_image(); },
             [](const auto& iso) { write(iso, "FILE002.BIN", small); },
             "FILE002.BIN  in place, 1 sector\n1 file changed: 1 in place, 0 moved; the image grew by 0 sectors\n",
             "",
             0,
             {{"FILE002.BIN", sectors_of(small, 1)}},
             {fields_of(3), sectors_at(604, 2)}},
        // FILE001.BIN: entry 2, one sector at 602.
        Edit{"same_size",
             [] { return numbered_image(); },
             [](const auto& iso) { write(iso, "FILE001.BIN", pattern("same", 2048)); },
             "FILE001.BIN  in place, 1 sector\n1 file changed: 1 in place, 0 moved; the image grew by 0 sectors\n",
             "",
             0,
             {{"FILE001.BIN", pattern("same", 2048)}},
             {sectors_at(602, 1)}},
        Edit{"larger",
             [] { return numbered_image(); },
             [](const auto& iso) { write(iso, "FILE001.BIN", larger); },
             "FILE001.BIN  moved to sector 888, 2 sectors\n1 file changed: 0 in place, 1 moved; the image grew by 2 "
             "sectors\n",
             "",
             0,
             {{"FILE001.BIN", sectors_of(larger, 2)}},
             {fields_of(2)},
             890 * sector},
        Edit{"several",
             [] { return numbered_image(); },
             [](const auto& iso) {
                 write(iso, "FILE002.BIN", "");
                 write(iso, "FILE001.BIN", larger);
                 write(iso, "FILE004.BIN", pattern("four", 3000));
             },
             "FILE001.BIN  moved to sector 888, 2 sectors\nFILE002.BIN  in place, 0 sectors\n"
             "FILE004.BIN  moved to sector 890, 2 sectors\n3 files changed: 1 in place, 2 moved; the image grew by 4 "
             "sectors\n",
             "",
             0,
             {{"FILE001.BIN", sectors_of(larger, 2)},
              {"FILE002.BIN", ""},
              {"FILE004.BIN", sectors_of(pattern("four", 3000), 2)}},
             {fields_of(2), fields_of(3), sectors_at(604, 2), fields_of(5)},
             892 * sector},
        // Entry 6 (two sectors from 610) is named as entry 5 and takes the file.
        Edit{"namesakes",
             [] { return numbered_image([](auto& files) { files[5].name = files[4].name; }); },
             [](const auto& iso) { write(iso, "FILE004.BIN", pattern("namesake", 3000)); },
             "FILE004.BIN  in place, 2 sectors\n1 file changed: 1 in place, 0 moved; the image grew by 0 sectors\n",
             "vimpack: \"disc.iso\": 1 entry keeps its data: a later entry of the same name takes the file (the first: "
             "entry 5)\n",
             0,
             {{"FILE004.BIN", sectors_of(pattern("namesake", 3000), 2)}},
             {sectors_at(610, 2)}},
        // SHARED.BIN (entry 11) is the second sector of FILE008.BIN, which must not change.
        Edit{"shared_sectors",
             [] { return numbered_image([](auto& files) {
                      files[10] = {"SHARED.BIN", 617, 1, ""};
                  }); },
             [](const auto& iso) { write(iso, "SHARED.BIN", "x"); },
             "SHARED.BIN  moved to sector 888, 1 sector\n1 file changed: 0 in place, 1 moved; the image grew by 1 "
             "sector\n",
             "",
             0,
             {{"SHARED.BIN", sectors_of("x", 1)}},
             {fields_of(11)},
             889 * sector},
        // TABLE.BIN (entry 12) is the table's own sectors: it moves, and its fields may be
        // rewritten once it has; another entry's size, inside its old data, may not.
        Edit{"file_over_the_table",
             [] { return numbered_image([](auto& files) {
                      files[11] = {"TABLE.BIN", 581, 3, ""};
                  }); },
             [](const auto& iso) {
                 write(iso, "TABLE.BIN", pattern("table", 3 * 2048));
                 write(iso, "FILE001.BIN", larger);
             },
             "TABLE.BIN  moved to sector 888, 3 sectors\n1 file changed: 0 in place, 1 moved; the image grew by 3 "
             "sectors\n",
             "vimpack: \"" + support::joined("ISO/FILE001.BIN") +
                 "\": does not fit in place, and cannot be moved: its entry's start and size lie "
                 "in "
                 "another entry's data; not packed\n",
             1,
             {{"TABLE.BIN", pattern("table", 3 * 2048)}},
             {fields_of(12)},
             891 * sector},
        // FILE001.BIN~ (entry 2, one sector at 602) is an entry's: packed as any other. A
        // backup that no entry names is passed over.
        Edit{"backups",
             [] { return numbered_image([](auto& files) { files[1].name = "FILE001.BIN~"; }); },
             [](const auto& iso) {
                 write(iso, "FILE001.BIN~", pattern("new", 2048));
                 write(iso, "FILE004.BIN~", "an editor's backup");
             },
             "FILE001.BIN~  in place, 1 sector\n1 file changed: 1 in place, 0 moved; the image grew by 0 sectors\n",
             "",
             0,
             {{"FILE001.BIN~", pattern("new", 2048)}},
             {sectors_at(602, 1)}},
        // No entry holds data, so no file can match: any folder goes in. The last entry
        // starts at sector 886.
        Edit{"no_entry_holds_data",
             [] {
                 return numbered_image([](auto& files) {
                     for (HiddenFile& file : files) file = {file.name, file.start, 0, ""};
                 });
             },
             [](const auto& iso) { write(iso, "FILE001.BIN", larger); },
             "FILE001.BIN  moved to sector 886, 2 sectors\n1 file changed: 0 in place, 1 moved; the image grew by 304 "
             "sectors\n",
             "",
             0,
             {{"FILE001.BIN", sectors_of(larger, 2)}},
             {fields_of(2)},
             888 * sector},
        Edit{"missing_and_stray_files",
             [] { return numbered_image(); },
             [](const auto& iso) {
                 std::filesystem::remove(std::filesystem::u8path(iso + "/FILE001.BIN"));
                 write(iso, "NOTES.TXT", "mine");
                 ASSERT_TRUE(support::make_dir(iso + "/EXTRA"));
             },
             summary_none,
             "vimpack: \"" + support::joined("ISO/EXTRA") +
                 "\": no entry of the image's table has this name; not added\n"
                 "vimpack: \"" +
                 support::joined("ISO/NOTES.TXT") + "\": no entry of the image's table has this name; not added\n",
             1,
             {},
             {}},
        Edit{"iso_9660_descriptors",
             [] { return with_iso_descriptors(numbered_image()); },
             [](const auto& iso) { write(iso, "FILE001.BIN", larger); },
             "FILE001.BIN  moved to sector 888, 2 sectors\n1 file changed: 0 in place, 1 moved; the image grew by 2 "
             "sectors\n",
             "vimpack: \"disc.new.iso\": ISO 9660 volume size raised from 888 to 890 sectors (2 volume descriptors); "
             "nothing else of its file system is changed\n",
             0,
             {{"FILE001.BIN", sectors_of(larger, 2)}},
             {fields_of(2), volume_size_in(16), volume_size_in(17)},
             890 * sector,
             {{volume_size_in(16), volume_size_bytes(890)},
              {volume_size_in(17), volume_size_bytes(890)},
              {volume_size_in(18), std::string(8, '\0')}}},
        // VOLUME.BIN holds the descriptor set: raising the volume size would change it.
        Edit{"iso_9660_descriptors_in_a_file",
             [] {
                 return with_iso_descriptors(numbered_image([](auto& files) {
                     files[13] = {"VOLUME.BIN", 16, 3, ""};
                 }));
             },
             [](const auto& iso) { write(iso, "FILE001.BIN", larger); },
             "FILE001.BIN  moved to sector 888, 2 sectors\n1 file changed: 0 in place, 1 moved; the image grew by 2 "
             "sectors\n",
             "vimpack: \"disc.new.iso\": ISO 9660 volume size not raised in 2 volume descriptors: a hidden file's data "
             "holds it, and would change with it\n",
             1,
             {{"FILE001.BIN", sectors_of(larger, 2)}},
             {fields_of(2)},
             890 * sector},
        // The image ends 7 bytes into FILE143.BIN's last sector: a moved file starts on the
        // next whole sector.
        Edit{"last_sector_short",
             [] { return numbered_image([](auto& files) { files[143].data = pattern("last", 2048 + 7); }); },
             [](const auto& iso) { write(iso, "FILE001.BIN", larger); },
             "FILE001.BIN  moved to sector 888, 2 sectors\n1 file changed: 0 in place, 1 moved; the image grew by 2 "
             "sectors\n",
             "",
             0,
             {{"FILE001.BIN", sectors_of(larger, 2)}},
             {fields_of(2)},
             890 * sector},
        // BEYOND.BIN ends past the last sector a 32-bit start can name: nothing can move.
        Edit{"start_past_32_bits",
             [] { return numbered_image([](auto& files) {
                      files[10] = {"BEYOND.BIN", 0xFFFFFFF0u, 32, ""};
                  }); },
             [](const auto& iso) { write(iso, "FILE001.BIN", larger); },
             summary_none,
             "vimpack: \"" + support::joined("ISO/FILE001.BIN") +
                 "\": does not fit in place, and cannot be moved: the end of the image lies too "
                 "far "
                 "for a 32-bit start; not packed\n",
             1,
             {},
             {}},
        // FAR.BIN lies past 4 GiB (sector 2097157) in a sparse image.
        Edit{"sparse_past_4_gib",
             [] {
                 return numbered_image([](auto& files) {
                     files[10] = {"FAR.BIN", 2097152 + 5, 2, pattern("far", 4096)};
                 });
             },
             [](const auto& iso) {
                 write(iso, "FAR.BIN", pattern("new far", 4096));
                 write(iso, "FILE001.BIN", larger);
             },
             "FILE001.BIN  moved to sector 2097159, 2 sectors\nFAR.BIN  in place, 2 sectors\n"
             "2 files changed: 1 in place, 1 moved; the image grew by 2 sectors\n",
             "",
             0,
             {{"FAR.BIN", pattern("new far", 4096)}, {"FILE001.BIN", sectors_of(larger, 2)}},
             {fields_of(2), sectors_at(2097157, 2)},
             2097161 * sector,
             {},
             true}),
    [](const auto& test) { return std::string(test.param.name); });

// The numbered image, unpacked by vimlorn into ISO beside it.
class VimpackCli : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::write_file(dir_ / "disc.iso", image_));
        ASSERT_EQ(support::run_program(VIMLORN, {"disc.iso"}, {dir_.path()}).status, 0);
    }
    support::Run vimpack(const std::vector<std::string>& arguments, const std::string& in = "") {
        return support::run_program(VIMPACK, arguments, {in.empty() ? dir_.path() : in});
    }
    const std::string image_ = fixtures::flatten(numbered_image());
    support::TempDir dir_;
};

TEST_F(VimpackCli, UntouchedFolderGivesTheSameBytes) {
    const support::Run run = vimpack({"disc.iso"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, from_iso + summary_none);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(support::read_file(dir_ / "disc.new.iso"), image_);
    EXPECT_EQ(support::list_tree(dir_.path()).size(), 144u + 3);  // no temporary file left
}

// An image dropped on the program is run from elsewhere: the ISO beside it is read.
TEST_F(VimpackCli, ReadsTheFolderBesideTheImageWhenTheWorkingDirectoryHasNone) {
    support::TempDir elsewhere;
    write(dir_ / "ISO", "FILE001.BIN", pattern("same", 2048));
    const support::Run run = vimpack({dir_ / "disc.iso"}, elsewhere.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Files from \"" + dir_ / "ISO" +
                           "\"\nFILE001.BIN  in place, 1 sector\n1 file changed: 1 in place, 0 moved; the image grew "
                           "by 0 sectors\n");
    EXPECT_EQ(run.err,
              "vimpack: \"" + dir_ / "ISO" + "\": read, beside the image: the working directory holds no ISO\n");
    EXPECT_EQ(support::read_file(dir_ / "disc.new.iso").substr(602 * sector, sector), pattern("same", 2048));
    EXPECT_TRUE(support::list_tree(elsewhere.path()).empty());
}

// A link or another kind of file at a file's place is never read through; ISO itself may
// be a link of the user's own. The FIFO only where the system makes one.
TEST_F(VimpackCli, FilesThatAreNotRegularKeepTheirEntriesData) {
    SKIP_UNLESS_SUPPORTED(symbolic_link);
    const bool fifo = support::unsupported.fifo == nullptr;
    const std::string secret = pattern("a private key", 2048);
    ASSERT_TRUE(fixtures::write_file(dir_ / "secret", secret));
    std::filesystem::rename(dir_ / "ISO", dir_ / "mine");
    ASSERT_TRUE(support::make_symlink("mine", dir_ / "ISO"));
    std::filesystem::remove(dir_ / "mine/FILE001.BIN");
    ASSERT_TRUE(support::make_symlink("../secret", dir_ / "mine/FILE001.BIN"));
    if (fifo) {
        std::filesystem::remove(dir_ / "mine/FILE004.BIN");
        ASSERT_TRUE(support::make_fifo(dir_ / "mine/FILE004.BIN"));
    }
    write(dir_ / "mine", "FILE007.BIN", pattern("seven", 2048));
    const support::Run run = vimpack({"disc.iso"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, from_iso +
                           "FILE007.BIN  in place, 1 sector\n1 file changed: 1 in place, 0 moved; the image grew by 0 "
                           "sectors\n");
    EXPECT_EQ(
        run.err,
        std::string("vimpack: \"" + support::joined("ISO/FILE001.BIN") + "\": is a symbolic link, not packed\n") +
            (fifo ? "vimpack: \"" + support::joined("ISO/FILE004.BIN") + "\": not a regular file; not packed\n" : ""));
    std::string expected = image_;
    expected.replace(614 * sector, sector, pattern("seven", 2048));
    EXPECT_EQ(support::read_file(dir_ / "disc.new.iso"), expected);
    EXPECT_EQ(support::read_file(dir_ / "secret"), secret);
}

// Only the folder's own files go in: a changed file that is a hard link (perhaps to a file
// elsewhere) keeps its entry's data; an unchanged one, as in a snapshot made with cp -al,
// is nothing to say.
TEST_F(VimpackCli, ChangedHardLinksAreNotPacked) {
    const std::string secret = pattern("a private key", 2048);
    const auto hard_link = [&](const std::string& outside, const std::string& bytes, const std::string& name) {
        ASSERT_TRUE(fixtures::write_file(dir_ / outside, bytes));
        const std::string path = dir_ / ("ISO/" + name);
        std::filesystem::remove(std::filesystem::u8path(path));
        std::filesystem::create_hard_link(std::filesystem::u8path(dir_ / outside), std::filesystem::u8path(path));
        ASSERT_EQ(support::link_count(path), 2u);
    };
    hard_link("secret", secret, "FILE001.BIN");
    hard_link("snapshot", pattern("FILE004.BIN", 2048), "FILE004.BIN");
    write(dir_ / "ISO", "FILE007.BIN", pattern("seven", 2048));
    const support::Run run = vimpack({"disc.iso"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, from_iso +
                           "FILE007.BIN  in place, 1 sector\n1 file changed: 1 in place, 0 moved; the image grew by 0 "
                           "sectors\n");
    EXPECT_EQ(run.err, "vimpack: \"" + support::joined("ISO/FILE001.BIN") + "\": is a hard link, not packed\n");
    std::string expected = image_;
    expected.replace(614 * sector, sector, pattern("seven", 2048));
    EXPECT_EQ(support::read_file(dir_ / "disc.new.iso"), expected);
    EXPECT_EQ(support::read_file(dir_ / "secret"), secret);
}

// Another disc of the game has the same names: its ISO, of which not one file holds this
// image's data, is refused before anything is written, and taken with --foreign-folder.
TEST_F(VimpackCli, AnotherDiscsFolderIsRefusedUnlessAsked) {
    std::vector<HiddenFile> other = fixtures::numbered_hidden_files();
    for (HiddenFile& file : other) file.data = pattern("other " + file.name, file.data.size());
    ASSERT_TRUE(support::make_dir(dir_ / "other"));
    ASSERT_TRUE(fixtures::write_file(dir_ / "other/other.iso", fixtures::flatten(fixtures::image_patches(other))));
    ASSERT_EQ(support::run_program(VIMLORN, {"other.iso"}, {dir_ / "other"}).status, 0);
    std::filesystem::remove_all(std::filesystem::u8path(dir_ / "ISO"));
    std::filesystem::rename(std::filesystem::u8path(dir_ / "other/ISO"), std::filesystem::u8path(dir_ / "ISO"));
    const Tree before = support::read_tree(dir_.path());

    support::Run run = vimpack({"disc.iso"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, from_iso);
    EXPECT_EQ(run.err,
              "vimpack: \"ISO\": not one of its files holds its entry's data in \"disc.iso\": the folder of another "
              "disc? nothing written; --foreign-folder takes it all the same (a total conversion)\n");
    EXPECT_TRUE(support::same_tree(support::read_tree(dir_.path()), before));

    run = vimpack({"--foreign-folder", "disc.iso", "converted.iso"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, from_iso.size()), from_iso);
    EXPECT_NE(run.out.find("\n96 files changed: 96 in place, 0 moved; the image grew by 0 sectors\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(support::read_file(dir_ / "converted.iso"), support::read_file(dir_ / "other/other.iso"));
}

// The output goes where it is told, never over the input or a file of ISO.
TEST_F(VimpackCli, NeverReplacesWhatItReads) {
    write(dir_ / "ISO", "FILE001.BIN", larger);
    ASSERT_TRUE(support::make_dir(dir_ / "out"));
    support::Run run = vimpack({"disc.iso", "out/packed.iso"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(support::file_size(dir_ / "out/packed.iso"), 890 * sector);
    const Tree before = support::read_tree(dir_.path());
    for (const std::string output : {"disc.iso", "ISO/FILE002.BIN", "ISO/FILE001.BIN"}) {
        SCOPED_TRACE(output);
        run = vimpack({"disc.iso", output});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, from_iso);
        EXPECT_EQ(run.err, "vimpack: \"" + output + "\": cannot write: is the input file being read\n");
        EXPECT_TRUE(support::same_tree(support::read_tree(dir_.path()), before));
    }
}

TEST(VimpackCliNothing, NothingCanBeDone) {
    const std::string image = fixtures::flatten(numbered_image());
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "short.iso", image.substr(0, 1194495)));
    ASSERT_TRUE(fixtures::write_file(dir / "disc.iso", image));
    ASSERT_TRUE(fixtures::write_file(dir / "a.i", image));
    const struct {
        const char* argument;
        std::string err;
    } cases[] = {
        {"none.iso", "vimpack: \"none.iso\": " + support::system_words(ENOENT) + "\n"},
        {"short.iso", "vimpack: \"short.iso\": too short to hold the hidden file table (1194496 bytes needed)\n"},
        {"disc.iso", "vimpack: \"ISO\": cannot read: " + support::system_words(ENOENT) + "\n"},
        {"a.i", "vimpack: \"a.i\": path too short to name an output (fewer than four bytes)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        const support::Run run = support::run_program(VIMPACK, {c.argument}, {dir.path()});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(support::list_tree(dir.path()), (std::vector<std::string>{"a.i", "disc.iso", "short.iso"}));
    }
}

// A real ISO 9660 image made by a peer from files of our own, with the hidden table laid
// into its padding, where its file system has nothing: once vimpack grows it, the peers
// read the new volume size and the image's own files as they were. xorriso's image holds
// its session from sector 32 with a set of its own at 48, whose sizes count from 32.
TEST(VimpackIso9660, GrownImageStaysReadableByPeers) {
    if (const char* why_not = ISO_PEERS_MISSING) GTEST_SKIP() << why_not;
    support::TempDir dir;
    ASSERT_TRUE(support::make_dir(dir / "src"));
    ASSERT_TRUE(support::make_dir(dir / "src/sub"));
    ASSERT_TRUE(fixtures::write_file(dir / "src/a.bin", pattern("a", 5000)));
    ASSERT_TRUE(fixtures::write_file(dir / "src/sub/b.txt", "a line of text\n"));
    // Joliet adds a supplementary descriptor to each set; 2 MiB of padding after the volume
    // holds the hidden files, which end with sector 887.
    support::Run run = support::run_program(
        XORRISO, {"-outdev", "disc.iso", "-joliet", "on", "-padding", "2m", "-map", "src", "/", "-commit"},
        {dir.path()});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::uint64_t made = support::file_size(dir / "disc.iso");
    ASSERT_GE(made, image_end_sector * sector);
    {
        std::fstream image(std::filesystem::u8path(dir / "disc.iso"), std::ios::binary | std::ios::in | std::ios::out);
        for (const Patch& patch : numbered_image()) {
            ASSERT_EQ(read_range(dir / "disc.iso", {patch.at, patch.at + patch.bytes.size()}),
                      std::string(patch.bytes.size(), '\0'))
                << "the ISO uses the bytes at " << patch.at;
            image.seekp(static_cast<std::streamoff>(patch.at));
            image.write(patch.bytes.data(), static_cast<std::streamsize>(patch.bytes.size()));
        }
        ASSERT_TRUE(image.flush());
    }
    run = support::run_program(ISOINFO, {"-d", "-i", "disc.iso"}, {dir.path()});
    const std::size_t said = run.out.find("Volume size is: ");
    ASSERT_NE(said, std::string::npos) << run.out;
    const std::string volume = run.out.substr(said + 16, run.out.find('\n', said) - said - 16);
    ASSERT_EQ(support::run_program(VIMLORN, {"disc.iso"}, {dir.path()}).status, 0);
    write(dir / "ISO", "FILE001.BIN", larger);

    run = support::run_program(VIMPACK, {"disc.iso"}, {dir.path()});

    const std::uint64_t grown = made / sector + 2;
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, from_iso + "FILE001.BIN  moved to sector " + std::to_string(made / sector) +
                           ", 2 sectors\n1 file changed: 0 in place, 1 moved; the image grew by 2 sectors\n");
    EXPECT_EQ(run.err, "vimpack: \"disc.new.iso\": ISO 9660 volume size raised from " + volume + " to " +
                           std::to_string(grown) +
                           " sectors (4 volume descriptors, 2 of them in the session from sector 32, which count "
                           "from there); nothing else of its file system is changed\n");
    EXPECT_EQ(read_range(dir / "disc.new.iso", volume_size_in(48)), volume_size_bytes(grown - 32));
    run = support::run_program(ISOINFO, {"-d", "-i", "disc.new.iso"}, {dir.path()});
    EXPECT_NE(run.out.find("Volume size is: " + std::to_string(grown) + "\n"), std::string::npos) << run.out;
    run = support::run_program(XORRISO, {"-osirrox", "on", "-indev", "disc.new.iso", "-extract", "/", "out"},
                               {dir.path()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(support::same_tree(support::read_tree(dir / "out"), support::read_tree(dir / "src")));
}

}  // namespace
