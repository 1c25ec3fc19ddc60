// vimpack on images as mastering tools make them (ISO 9660 alone, with a UDF bridge, with
// xorriso's sessions, UDF alone) and as our own builder makes them, each carrying the
// hidden table in a gap that no directory uses: after a change in place, a little growth
// and growth past the old end's UDF anchor copies, the real readers find no fault the input
// did not have, and every visible file as it was.
//
// Which reader reads which image (n/a: the reader does not apply, and is not run):
//
//                     udfinfo  isoinfo -d  xorriso -indev  pycdlib  7z l  bsdtar tf
//   genisoimage        n/a      yes         yes             yes      yes   yes
//   genisoimage -udf   yes      yes         yes             yes      yes   yes
//   xorriso native     n/a      yes         yes             yes      yes   yes
//   mkudffs (UDF)      yes      n/a         n/a             n/a      yes   yes
//   our own builder    n/a      yes         yes             yes      yes   yes
//
// Our builder's image holds the descriptors and nothing else of a file system, so that
// xorriso, pycdlib and 7z refuse it, before and after alike. 7z reads the UDF volume where
// there is one; past its end, once the image grew, it finds the moved files, which UDF
// does not list, and says so ("There are data after the end of archive"): the one fault
// allowed that the input did not have.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <tuple>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using fixtures::Patch;
using fixtures::pattern;

constexpr std::uint64_t sector = fixtures::sector;
// The numbered hidden files end with sector 887: FILE143.BIN's two sectors from 886.
constexpr std::uint64_t hidden_end_sector = 888;

// Runs a peer in `dir`; an empty path is a peer that is missing.
support::Run peer(const char* program, const std::vector<std::string>& arguments, const std::string& dir) {
    return support::run_program(program, arguments, {dir});
}

// How each image is made, in `dir` as "disc.iso", from the visible files of "src" (and,
// where the tool hides a file, the zeros of "blob/hidden.bin", which hold the hidden table
// and files).
struct Mastering {
    const char* name;
    const char* tool;  // the peer that makes it, or null for our own builder
    std::function<std::vector<std::string>()> arguments;
    bool iso9660;  // has an ISO 9660 volume: read by isoinfo, xorriso and pycdlib
    bool udf;      // has a UDF volume: read by udfinfo
    // A second session added by xorriso to the image made (a file of "src" added again).
    bool second_session = false;
};

void PrintTo(const Mastering& m, std::ostream* out) { *out << m.name; }

const std::vector<std::string> hidden_blob = {"-hide", "hidden.bin", "-hide-joliet", "hidden.bin"};

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Mastering masterings[] = {
    {"genisoimage", GENISOIMAGE,
     [] {
         return joined(joined({"-quiet", "-J", "-R"}, hidden_blob), {"-o", "disc.iso", "src", "blob"});
     },
     true, false},
    {"genisoimage_udf", GENISOIMAGE,
     [] {
         return joined(joined({"-quiet", "-udf"}, hidden_blob), {"-o", "disc.iso", "src", "blob"});
     },
     true, true},
    // Its first session from sector 32, the set at 16 a copy of that session's; 2 MiB of
    // padding after the volume, which holds the hidden files.
    {"xorriso_native", XORRISO,
     [] {
         return std::vector<std::string>{"-outdev", "disc.iso", "-joliet", "on", "-padding",
                                         "2m",      "-map",     "src",     "/",  "-commit"};
     },
     true, false},
    // Two sessions, from sectors 32 and 64: the first keeps its size, which leads to the
    // second.
    {"xorriso_sessions", XORRISO,
     [] { return std::vector<std::string>{"-outdev", "disc.iso", "-padding", "2m", "-map", "src", "/", "-commit"}; },
     true, false, true},
    // UDF alone, empty: the hidden table lies in its free space.
    {"mkudffs", MKUDFFS,
     [] { return std::vector<std::string>{"-b", "2048", "-m", "hd", "--new-file", "disc.iso", "1000"}; }, false, true},
    // The numbered image with a primary and a supplementary descriptor and nothing else of
    // a file system: the readers find the same faults in it before and after.
    {"own_builder", nullptr, nullptr, true, false},
};

struct Change {
    const char* name;
    const char* file;
    std::uint64_t bytes;
    std::uint64_t grown;  // sectors of moved data
};

void PrintTo(const Change& c, std::ostream* out) { *out << c.name; }

const Change changes[] = {
    {"in_place", "FILE002.BIN", 2 * sector, 0},
    {"grown_little", "FILE001.BIN", sector + 1, 2},
    // Past N - 256 of the old end too, so that no anchor copy there or in a bridge's
    // padding of anchors stands where readers look.
    {"grown_past_anchors", "FILE001.BIN", 300 * sector, 300},
};

// What a reader says of an image that may be a fault: lines of its standard error, and of
// its standard output those that name warnings or errors.
struct Reading {
    std::string what;                 // the reader's name
    std::vector<std::string> faults;  // as said
    std::string listing;              // what it lists, where it lists the files
    std::string said;                 // standard output, whole
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> matching(const std::string& text, const std::vector<std::string>& words) {
    std::vector<std::string> found;
    for (const std::string& line : lines_of(text)) {
        if (std::any_of(words.begin(), words.end(),
                        [&](const std::string& w) { return line.find(w) != std::string::npos; })) {
            found.push_back(line);
        }
    }
    return found;
}

// What 7z's listing says is wrong: the line under each "WARNINGS:" or "ERRORS:", and each
// error of its own.
std::vector<std::string> seven_zip_faults(const std::string& out) {
    std::vector<std::string> faults;
    bool under_heading = false;
    for (const std::string& line : lines_of(out)) {
        if (under_heading || line.rfind("ERROR:", 0) == 0) faults.push_back(line);
        under_heading = line == "WARNINGS:" || line == "ERRORS:";
    }
    return faults;
}

// 7z's listing of names and sizes, without the dates and the archive's own size.
std::string seven_zip_listing(const std::string& out) {
    std::string listing;
    bool inside = false;
    for (const std::string& line : lines_of(out)) {
        if (line.rfind("-------------------", 0) == 0) {
            inside = !inside;
            continue;
        }
        if (inside && line.size() > 20) listing += line.substr(20) + "\n";
    }
    return listing;
}

constexpr const char* pycdlib_script =
    "import pycdlib, sys\n"
    "p = pycdlib.PyCdlib()\n"
    "p.open(sys.argv[1])\n"
    "for path, dirs, files in p.walk(iso_path='/'):\n"
    "    for f in files: print(path, f)\n";

// Every applicable reader's view of `dir`/disc.iso.
std::vector<Reading> read_image(const Mastering& m, const std::string& dir) {
    std::vector<Reading> readings;
    if (m.udf) {
        const support::Run run = peer(UDFINFO, {"disc.iso"}, dir);
        readings.push_back({"udfinfo", lines_of(run.err), "", run.out});
    }
    if (m.iso9660) {
        support::Run run = peer(ISOINFO, {"-d", "-i", "disc.iso"}, dir);
        readings.push_back({"isoinfo -d", lines_of(run.err), "", run.out});
        run = peer(XORRISO, {"-indev", "disc.iso", "-toc"}, dir);
        readings.push_back(
            {"xorriso -indev", matching(run.err + run.out, {"WARNING", "FAILURE", "SORRY", "FATAL"}), "", run.out});
        run = peer(PYCDLIB_PYTHON, {"-c", pycdlib_script, "disc.iso"}, dir);
        readings.push_back({"pycdlib", lines_of(run.err), run.out, run.out});
    }
    support::Run run = peer(SEVEN_ZIP, {"l", "disc.iso"}, dir);
    readings.push_back(
        {"7z l", joined(lines_of(run.err), seven_zip_faults(run.out)), seven_zip_listing(run.out), run.out});
    run = peer(BSDTAR, {"tf", "disc.iso"}, dir);
    readings.push_back({"bsdtar tf", lines_of(run.err), run.out, run.out});
    return readings;
}

// The visible files of `dir`/`image` as 7z and bsdtar extract them into `dir`/`into` (7z
// reads UDF where there is one).
std::map<std::string, std::string> extracted(const std::string& dir, const std::string& image,
                                             const std::string& into) {
    EXPECT_TRUE(support::make_dir(dir + "/" + into));
    EXPECT_TRUE(support::make_dir(dir + "/" + into + "/bsdtar"));
    peer(SEVEN_ZIP, {"x", "-y", "-o" + into + "/7z", image}, dir);
    peer(BSDTAR, {"xf", image, "-C", into + "/bsdtar"}, dir);
    return support::read_tree(dir + "/" + into);
}

const char* missing_peer() {
    if (const char* why_not = ISO_PEERS_MISSING) return why_not;
    if (!*GENISOIMAGE || !*MKUDFFS || !*UDFINFO)
        return "genisoimage or udftools is missing (apt-get install genisoimage udftools)";
    if (!*SEVEN_ZIP || !*BSDTAR) return "7z or bsdtar is missing (apt-get install p7zip-full libarchive-tools)";
    if (!*PYCDLIB_PYTHON) return "the system's python3 has no pycdlib (apt-get install python3-pycdlib)";
    return nullptr;
}

// Writes the hidden table and files into the image, over bytes that must be zeros.
testing::AssertionResult lay_hidden_files(const std::string& image) {
    const std::uint64_t size = support::file_size(image);
    if (size < hidden_end_sector * sector) return testing::AssertionFailure() << "the image ends at byte " << size;
    std::fstream file(std::filesystem::u8path(image), std::ios::binary | std::ios::in | std::ios::out);
    for (const Patch& patch : fixtures::image_patches(fixtures::numbered_hidden_files())) {
        std::string there(patch.bytes.size(), '\0');
        file.seekg(static_cast<std::streamoff>(patch.at));
        file.read(there.data(), static_cast<std::streamsize>(there.size()));
        if (there != std::string(patch.bytes.size(), '\0')) {
            return testing::AssertionFailure() << "the file system uses the bytes at " << patch.at;
        }
        file.seekp(static_cast<std::streamoff>(patch.at));
        file.write(patch.bytes.data(), static_cast<std::streamsize>(patch.bytes.size()));
    }
    return file.flush() ? testing::AssertionSuccess() : testing::AssertionFailure() << "cannot write " << image;
}

class MasteredImage : public testing::TestWithParam<std::tuple<Mastering, Change>> {};

TEST_P(MasteredImage, ReadersSeeNoNewFault) {
    if (const char* why_not = missing_peer()) GTEST_SKIP() << why_not;
    const auto& [m, change] = GetParam();
    support::TempDir dir;
    if (m.tool) {
        ASSERT_TRUE(support::make_dir(dir / "src"));
        ASSERT_TRUE(support::make_dir(dir / "src/sub"));
        ASSERT_TRUE(support::make_dir(dir / "blob"));
        ASSERT_TRUE(fixtures::write_file(dir / "src/a.bin", pattern("a", 5000)));
        ASSERT_TRUE(fixtures::write_file(dir / "src/sub/b.txt", "a line of text\n"));
        ASSERT_TRUE(fixtures::write_file(dir / "blob/hidden.bin", std::string(1000 * sector, '\0')));
        const support::Run made = peer(m.tool, m.arguments(), dir.path());
        ASSERT_EQ(made.status, 0) << made.err;
        if (m.second_session) {
            const support::Run added =
                peer(XORRISO, {"-dev", "disc.iso", "-map", "src/sub/b.txt", "/again.txt", "-commit"}, dir.path());
            ASSERT_EQ(added.status, 0) << added.err;
        }
        ASSERT_TRUE(lay_hidden_files(dir / "disc.iso"));
    } else {
        std::vector<Patch> patches = fixtures::image_patches(fixtures::numbered_hidden_files());
        for (Patch& patch : fixtures::iso_descriptors(hidden_end_sector, 1)) patches.push_back(std::move(patch));
        ASSERT_TRUE(fixtures::write_sparse_file(dir / "disc.iso", patches));
    }
    const std::uint64_t input_sectors = support::file_size(dir / "disc.iso") / sector;
    const std::vector<Reading> before = read_image(m, dir.path());
    ASSERT_TRUE(support::make_dir(dir / "out"));
    const std::map<std::string, std::string> visible = extracted(dir.path(), "disc.iso", "seen");
    if (m.tool && m.tool != std::string(MKUDFFS)) {
        ASSERT_GT(visible.size(), 2u);
    }

    ASSERT_EQ(peer(VIMLORN, {"disc.iso"}, dir.path()).status, 0);
    ASSERT_TRUE(fixtures::write_file(dir / "ISO" + "/" + change.file, pattern("changed", change.bytes)));
    const support::Run run = peer(VIMPACK, {"disc.iso", "out/disc.iso"}, dir.path());

    EXPECT_EQ(run.status, 0) << run.err;
    const bool anchored = m.udf && change.grown > 0;
    const std::uint64_t output_sectors = input_sectors + change.grown + (anchored ? 1 : 0);
    EXPECT_EQ(support::file_size(dir / "out/disc.iso"), output_sectors * sector);
    const std::string anchor_note = "vimpack: \"out/disc.iso\": UDF anchor of sector 256 copied to sector " +
                                    std::to_string(output_sectors - 1) +
                                    ", its last: UDF readers find its UDF file system as it was, without the "
                                    "hidden files\n";
    EXPECT_EQ(run.err.find(anchor_note) != std::string::npos, anchored) << run.err;

    const std::vector<Reading> after = read_image(m, dir / "out");
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].what + " said:\n" + after[i].said);
        for (const std::string& fault : after[i].faults) {
            // The moved files lie past the end of the UDF volume, which does not list them.
            const bool past_udf = anchored && after[i].what == "7z l" &&
                                  fault.find("There are data after the end of archive") != std::string::npos;
            EXPECT_TRUE(past_udf ||
                        std::find(before[i].faults.begin(), before[i].faults.end(), fault) != before[i].faults.end())
                << fault;
        }
        EXPECT_EQ(after[i].listing, before[i].listing);
        if (after[i].what == "isoinfo -d" && change.grown > 0) {
            EXPECT_NE(after[i].said.find("Volume size is: " + std::to_string(output_sectors) + "\n"),
                      std::string::npos);
        }
        if (after[i].what == "xorriso -indev" && m.tool) {
            EXPECT_NE(after[i].said.find(m.second_session ? "Media summary: 2 sessions," : "Media summary: 1 session,"),
                      std::string::npos);
        }
    }
    EXPECT_TRUE(support::same_tree(extracted(dir.path(), "out/disc.iso", "seen_after"), visible));
}

INSTANTIATE_TEST_SUITE_P(Peers, MasteredImage,
                         testing::Combine(testing::ValuesIn(masterings), testing::ValuesIn(changes)),
                         [](const testing::TestParamInfo<std::tuple<Mastering, Change>>& param) {
                             return std::string(std::get<0>(param.param).name) + "_" + std::get<1>(param.param).name;
                         });

}  // namespace
