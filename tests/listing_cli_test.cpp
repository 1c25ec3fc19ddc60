// korbex --list and vimlorn --list end to end: the lines, the actions and what extraction
// does with the same input, the faults and their statuses, and nothing written.
#include <cerrno>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "fixtures.hpp"
#include "process.hpp"

namespace {

using Tree = std::map<std::string, std::string>;
using fixtures::pattern;

const char* const control_refused = "holds a control byte, which Windows refuses";

// The lines of `text`, each split at its tabs.
std::vector<std::vector<std::string>> rows_of(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> row(1);
        for (const char c : line) {
            if (c == '\t') {
                row.emplace_back();
            } else {
                row.back() += c;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

// A name column read back: every "\xNN" is the byte NN.
std::string unescaped(const std::string& shown) {
    std::string name;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\\') {
            name += static_cast<char>(std::stoi(shown.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            name += shown[i];
        }
    }
    return name;
}

// A path as this system's names compare: blind to case on Windows.
std::string as_compared(std::string path) {
    if (support::windows_file_names) {
        for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return path;
}

// The files the listing says extraction writes (path from `folder_of(row)` and the name in
// column `name_column`, with the size in its bytes column) against those extraction wrote.
void expect_extraction_as_listed(const std::string& listing, std::size_t name_column,
                                 const std::function<std::string(const std::vector<std::string>&)>& folder_of,
                                 const Tree& extracted) {
    std::map<std::string, std::size_t> listed, written;
    const auto rows = rows_of(listing);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const std::vector<std::string>& row = rows[i];
        if (row.back().rfind("extract", 0) != 0) continue;
        listed[as_compared(folder_of(row) + unescaped(row[name_column]))] = std::stoul(row[name_column + 3]);
    }
    for (const auto& [path, bytes] : extracted) {
        if (bytes != "<dir>") written[as_compared(path)] = bytes.size();
    }
    EXPECT_EQ(written, listed);
}

TEST(ListingCli, KorbexListsEveryEntryWithWhatExtractionDoes) {
    support::TempDir dir;
    const std::string tabbed = "tab\tx\x01.bin", accented = "caf\xc3\xa9\\x";
    const std::vector<fixtures::DatTable> tables = {
        {5, 1, {{"a.bin", 1, 2, pattern("a", 4096)}, {tabbed, 3, 1, pattern("t", 2048)}, {"../up", 4, 1, ""}}},
        {0xFFFFFFFF, 10, {{"b.bin", 1, 1, pattern("b", 2048)}}},
        // The same id, so the same folder: its a.bin replaces the first table's, and on
        // Windows B.BIN replaces b.bin of table 5 below.
        {5, 20, {{"a.bin", 1, 1, pattern("a2", 2048)}, {accented, 2, 1, ""}, {"b.bin", 3, 1, pattern("b5", 2048)}}},
        {5, 30, {{"B.BIN", 1, 1, pattern("B", 2048)}}},
        // The input ends 100 bytes into the first of its three sectors.
        {7, 40, {{"tail.bin", 1, 3, pattern("tail", 100)}}},
    };
    const std::string archive = fixtures::make_dat(tables);
    ASSERT_TRUE(fixtures::write_file(dir / "d.dat", archive));

    const support::Run run = support::run_program(KORBEX, {"--list", "d.dat"}, {dir.path()});

    const bool windows = support::windows_file_names;
    const std::string cut = std::to_string(44 * 2048 - archive.size());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "table\tentry\tname\tstart\tsectors\tbytes\taction\n"
              "5\t1\ta.bin\t2\t2\t4096\tskip: replaced by table 5 (record 3) entry 1\n"
              "5\t2\ttab\\x09x\\x01.bin\t4\t1\t2048\t" +
                  (windows ? std::string("skip: unsafe name (") + control_refused + ")" : "extract") +
                  "\n"
                  "5\t3\t../up\t5\t1\t2048\tskip: unsafe name (holds a path separator)\n"
                  "-1\t1\tb.bin\t11\t1\t2048\textract\n"
                  "5\t1\ta.bin\t21\t1\t2048\textract\n"
                  "5\t2\tcaf\xc3\xa9\\x5cx\t22\t1\t2048\tskip: unsafe name (holds a path separator)\n"
                  "5\t3\tb.bin\t23\t1\t2048\t" +
                  (windows ? "skip: replaced by table 5 (record 4) entry 1" : "extract") +
                  "\n"
                  "5\t1\tB.BIN\t31\t1\t2048\textract\n"
                  "7\t1\ttail.bin\t41\t3\t6144\textract: cut off, " +
                  cut + " bytes as zeros\n");
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), (Tree{{"d.dat", archive}})));  // nothing made

    // Extraction of the same input writes what the listing says, at the sizes it says.
    const support::Run extracted = support::run_program(KORBEX, {"d.dat"}, {dir.path()});
    EXPECT_EQ(extracted.status, 1);
    Tree tree = support::read_tree(dir / "d");
    expect_extraction_as_listed(
        run.out, 2, [](const std::vector<std::string>& row) { return "Table " + row[0] + "/"; }, tree);
}

// 100 table records, each of its own id, that all name one file table of 50 entries.
std::string shared_file_tables() {
    std::vector<fixtures::DatFile> files;
    for (int f = 0; f < 50; ++f) files.push_back({"f" + std::to_string(f), 1, 0, ""});
    std::vector<fixtures::DatTable> tables;
    for (std::uint32_t id = 1; id <= 100; ++id) tables.push_back({id, 2, files});
    return fixtures::make_dat(tables);
}

TEST(ListingCli, KorbexReportsFaultsAsExtractionDoes) {
    const std::string archive = fixtures::make_dat({
        {1, 1, {{"a.bin", 1, 1, pattern("a", 2048)}}},
        {2, 10, {{"b.bin", 1, 1, pattern("b", 2048)}, {"c.bin", 2, 1, pattern("c", 2048)}}},
    });
    const struct {
        const char* name;
        std::string bytes;  // of d.dat, when there is one
        int status;
        const char* out;
        std::string err;
    } cases[] = {
        // Cut 10 bytes into table 2's second entry: the entry cannot be read whole.
        {"file table cut off", archive.substr(0, 10 * 2048 + 48 + 10), 1,
         "table\tentry\tname\tstart\tsectors\tbytes\taction\n"
         "1\t1\ta.bin\t2\t1\t2048\textract\n"
         "2\t1\tb.bin\t11\t1\t2048\textract: cut off, 2048 bytes as zeros\n",
         "korbex: \"d.dat\": Table 2, entry 2: cut off by the end of the input, skipped\n"},
        // Cut within the second record: its base sector cannot be read, and the first
        // table's file table lies past the end.
        {"table record cut off", archive.substr(0, 32 + 6), 1, "table\tentry\tname\tstart\tsectors\tbytes\taction\n",
         "korbex: \"d.dat\": Table 1 (table record 1), file table: cut off by the end of the input\n"
         "korbex: \"d.dat\": table record 2: cut off by the end of the input\n"},
        {"no input", "", 2, "", "korbex: \"d.dat\": " + support::system_words(ENOENT) + "\n"},
        // Table records that all name one file table would list records × entries lines
        // from a few kilobytes, each kept until the actions are known: turned away, as
        // korpack turns it away, before its memory grows.
        {"records sharing one file table", shared_file_tables(), 2, "",
         "korbex: \"d.dat\": its tables name more entries than it has room for (table records share their file "
         "tables); nothing listed\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::TempDir dir;
        Tree before;
        if (!c.bytes.empty()) {
            ASSERT_TRUE(fixtures::write_file(dir / "d.dat", c.bytes));
            before["d.dat"] = c.bytes;
        }

        const support::Run run = support::run_program(KORBEX, {"--list", "d.dat"}, {dir.path()});

        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), before));
    }
}

TEST(ListingCli, VimlornListsEveryEntryWithWhatExtractionDoes) {
    support::TempDir dir;
    std::vector<fixtures::HiddenFile> files = fixtures::numbered_hidden_files();
    files[1].name = "";
    files[2].name = "tab\tx\x7f";
    files[3].name = files[8].name;  // replaced by entry 9
    files[4].name = "file004.bin";  // on Windows, replaced by entry 6
    files[5].name = "FILE004.BIN";
    files[6].name = "caf\xe9\xc2\x85";      // a byte that is not UTF-8, then a C1 control (U+0085)
    files[143] = {"FAR.BIN", 5000, 2, ""};  // past the end of the image
    const std::string image = fixtures::flatten(fixtures::image_patches(files));
    ASSERT_TRUE(fixtures::write_file(dir / "g.iso", image));

    const support::Run run = support::run_program(VIMLORN, {"--list", "g.iso"}, {dir.path()});

    // Each entry's name as listed and its action: as it is and extracted, but for these.
    const bool windows = support::windows_file_names;
    std::vector<std::pair<std::string, std::string>> shown;
    for (const fixtures::HiddenFile& file : files) shown.emplace_back(file.name, "extract");
    shown[1].second = "skip: unsafe name (empty name)";
    shown[2] = {"tab\\x09x\\x7f", windows ? std::string("skip: unsafe name (") + control_refused + ")" : "extract"};
    shown[3].second = "skip: replaced by entry 9";
    if (windows) shown[4].second = "skip: replaced by entry 6";
    shown[6] = {"caf\\xe9\\xc2\\x85",
                windows ? "skip: unsafe name (is not valid UTF-8, which names must be on Windows)" : "extract"};
    shown[143].second = "extract: cut off, 4096 bytes as zeros";
    std::string out = "entry\tname\tstart\tsectors\tbytes\taction\n";
    for (std::size_t i = 0; i < files.size(); ++i) {
        out += std::to_string(i + 1) + "\t" + shown[i].first + "\t" + std::to_string(files[i].start) + "\t" +
               std::to_string(files[i].sectors) + "\t" + std::to_string(files[i].sectors * 2048) + "\t" +
               shown[i].second + "\n";
    }
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(support::same_text(run.out, out));
    EXPECT_TRUE(support::same_tree(support::read_tree(dir.path()), (Tree{{"g.iso", image}})));  // no ISO

    const support::Run extracted = support::run_program(VIMLORN, {"g.iso"}, {dir.path()});
    EXPECT_EQ(extracted.status, 1);
    expect_extraction_as_listed(
        run.out, 1, [](const std::vector<std::string>&) { return std::string(); }, support::read_tree(dir / "ISO"));
}

TEST(ListingCli, VimlornReportsAShortImageAsExtractionDoes) {
    support::TempDir dir;
    const std::string image = fixtures::flatten(fixtures::image_patches(fixtures::numbered_hidden_files()));
    ASSERT_TRUE(fixtures::write_file(dir / "g.iso", image.substr(0, 1194495)));

    const support::Run run = support::run_program(VIMLORN, {"--list", "g.iso"}, {dir.path()});

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vimlorn: \"g.iso\": too short to hold the hidden file table (1194496 bytes needed)\n");
    EXPECT_EQ(support::list_tree(dir.path()), std::vector<std::string>{"g.iso"});
}

// A listing stops where standard output can no longer be written (a pipe whose reader has
// gone, as `| head` leaves it): what comes after is not read, so the fault of the last
// table, which a whole run reports, is never met.
TEST(ListingCli, AClosedPipeEndsTheListing) {
    std::vector<fixtures::DatFile> files;
    for (int i = 0; i < 3000; ++i) files.push_back({"file" + std::to_string(i), 1, 1, ""});
    // Table 2's file table at sector 100 is cut within its first entry.
    const std::string archive = fixtures::make_dat({{1, 1, files}, {2, 100, {{"b", 1, 1, ""}}}});
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "d.dat", archive.substr(0, 100 * 2048 + 10)));
    const support::Run whole = support::run_program(KORBEX, {"--list", "d.dat"}, {dir.path()});
    EXPECT_EQ(whole.status, 1);
    EXPECT_EQ(whole.err, "korbex: \"d.dat\": Table 2, entry 1: cut off by the end of the input, skipped\n");
    support::RunOptions closed{dir.path()};
    closed.stdout_closed = true;
    const support::Run cut = support::run_program(KORBEX, {"--list", "d.dat"}, closed);
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err, "korbex: standard output: cannot write: " + support::system_words(EPIPE) + "\n");
    EXPECT_EQ(support::list_tree(dir.path()), std::vector<std::string>{"d.dat"});
}

// The listing holds the entries' names until it writes their lines, never the lines: its
// peak memory grows by less than 200 bytes an entry, the 48 of the table read among them
// (holding every line took about 350).
TEST(ListingCli, PeakMemoryFollowsTheNamesNotTheLines) {
    SKIP_UNLESS_SUPPORTED(peak_memory);
    constexpr int entries = 100000;
    std::vector<fixtures::DatFile> files;
    for (int i = 0; i < entries; ++i) files.push_back({"file" + std::to_string(1000000 + i) + ".bin", 1, 1, ""});
    support::TempDir dir;
    ASSERT_TRUE(fixtures::write_file(dir / "small.dat", fixtures::make_dat({{1, 1, {{"f", 1, 1, ""}}}})));
    ASSERT_TRUE(fixtures::write_file(dir / "big.dat", fixtures::make_dat({{1, 1, files}})));
    const support::Run small = support::run_program(KORBEX, {"--list", "small.dat"}, {dir.path()});
    const support::Run big = support::run_program(KORBEX, {"--list", "big.dat"}, {dir.path()});
    EXPECT_EQ(big.status, 0) << big.err;
    EXPECT_EQ(std::count(big.out.begin(), big.out.end(), '\n'), entries + 1);
    ASSERT_GT(small.max_rss_kib, 0);  // told, where peak memory is supported
    EXPECT_LE(big.max_rss_kib - small.max_rss_kib, entries * 200 / 1024);
}

}  // namespace
