// Benchmark of the tools against the standard tools that do the same job, on
// synthetic workloads made here: each tool's output is checked, then each tool and its
// peers are timed in alternation after a warm-up, and medians, ratios and peak memory are
// printed. Usage: bench FOLDER [--small] [--scripts | --image] [--runs N] [--keep]
// (--scripts: the script workloads alone, which take a minute and under 1 GiB of disk;
// --image: the disc image alone, with the patches of its change)
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "code_page.hpp"
#include "fixtures.hpp"

namespace {

namespace fs = std::filesystem;

struct Timing {
    double seconds;
    long max_rss_kib;
    int status;
};

// Runs `argv` in `directory` with standard output sent to `out` ("" for /dev/null).
Timing run(const std::vector<std::string>& argv, const std::string& directory, const std::string& out = "") {
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int stdout_file = ::open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(stdout_file, 1);
        if (::chdir(directory.c_str()) != 0) ::_exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return {elapsed.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128};
}

bool on_path(const std::string& program) {
    return run({"sh", "-c", "command -v " + program + " >/dev/null"}, ".").status == 0;
}

void require(bool condition, const std::string& what) {
    if (!condition) {
        std::fprintf(stderr, "bench: %s\n", what.c_str());
        std::exit(1);
    }
}

bool same_trees(const std::string& a, const std::string& b) { return run({"diff", "-r", "-q", a, b}, ".").status == 0; }

// The last two processors the benchmark may run on, as taskset names them ("8,9"), for
// the pass on two processors; empty when it has fewer.
std::string two_processors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0) return "";
    std::vector<int> processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) processors.push_back(cpu);
    }
    if (processors.size() < 2) return "";
    return std::to_string(processors[processors.size() - 2]) + "," + std::to_string(processors.back());
}

// `argv` run on the processors `list` only.
std::vector<std::string> pinned(const std::string& list, std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"taskset", "-c", list});
    return argv;
}

// --- workloads ---------------------------------------------------------------------------

struct ArchiveShape {
    int tables, files_per_table, max_sectors;
};

struct Sizes {
    ArchiveShape archive;
    ArchiveShape small_files;  // many files of 1 to 4 sectors, where making them costs most
    int bin_blocks, strings_per_block, ctd_strings_per_block;
    std::uint32_t hidden_sectors;
    // The scripts whose strings are shuffled within their blocks: this many .bin strings,
    // in blocks of at most `most_strings_per_block`.
    int shuffled_bin_strings, most_strings_per_block;
};

std::uint64_t bin_strings(const Sizes& sizes) {
    return static_cast<std::uint64_t>(sizes.bin_blocks) * static_cast<std::uint64_t>(sizes.strings_per_block);
}
std::uint64_t ctd_strings(const Sizes& sizes) { return 10 * static_cast<std::uint64_t>(sizes.ctd_strings_per_block); }
constexpr std::uint64_t hidden_files = 144;  // the disc image's, as numbered_hidden_files() makes them

void write_at(int file, std::uint64_t at, const std::string& bytes) {
    require(::pwrite(file, bytes.data(), bytes.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(bytes.size()),
            std::string("write failed: ") + std::strerror(errno));
}

// The archive `name`.dat of tables × files, the data of each table following its file
// table, and the same files as a plain tree (what the archive extracts to), with
// `name`.list, where each file lies in the archive, for the copy peer.
void make_archive(const std::string& folder, const std::string& name, const ArchiveShape& shape) {
    std::vector<fixtures::DatTable> tables;
    std::uint32_t next_sector = 1;
    for (int t = 0; t < shape.tables; ++t) {
        fixtures::DatTable table{static_cast<std::uint32_t>(100 + t), next_sector, {}};
        std::uint32_t start = static_cast<std::uint32_t>((shape.files_per_table * 48 + 48) / 2048 + 1);
        for (int f = 0; f < shape.files_per_table; ++f) {
            const auto sectors = static_cast<std::uint32_t>(1 + (f * 37 + t) % shape.max_sectors);
            table.files.push_back({"file" + std::to_string(f) + ".bin", start, sectors, ""});
            start += sectors;
        }
        next_sector += start;
        tables.push_back(table);
    }
    const int archive = ::open((folder + "/" + name + ".dat").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    write_at(archive, 0, fixtures::make_dat(tables));
    fs::create_directories(folder + "/tree/" + name);
    std::string list;
    for (const fixtures::DatTable& table : tables) {
        const std::string inner = name + "/Table " + std::to_string(table.id);
        const std::string dir = folder + "/tree/" + inner;
        fs::create_directories(dir);
        for (const fixtures::DatFile& file : table.files) {
            const std::string data = fixtures::pattern(file.name + dir, file.sectors * 2048);
            const std::uint64_t at = std::uint64_t{table.base_sector + file.start} * 2048;
            write_at(archive, at, data);
            require(fixtures::write_file(dir + "/" + file.name, data), "cannot write the tree");
            list += std::to_string(at) + " " + std::to_string(data.size()) + " " + inner + "/" + file.name + "\n";
        }
    }
    ::close(archive);
    require(fixtures::write_file(folder + "/" + name + ".list", list), "cannot write the copy peer's list");
}

// `strings` strings of `length` letters after a label, in blocks of at most `per_block`.
std::vector<fixtures::Block> make_blocks(int strings, int per_block, std::size_t length) {
    std::vector<fixtures::Block> result(static_cast<std::size_t>((strings + per_block - 1) / per_block));
    for (int b = 0; b * per_block < strings; ++b) {
        for (int s = 0; s < per_block && b * per_block + s < strings; ++s) {
            std::string text = "Line " + std::to_string(b) + "." + std::to_string(s) + ": ";
            const std::string filler = fixtures::pattern(text, length);
            for (const char c : filler) text += static_cast<char>('a' + static_cast<unsigned char>(c) % 26);
            result[static_cast<std::size_t>(b)].push_back(text);
        }
    }
    return result;
}

// A character table of the size a Shift-JIS game's has: the printable ASCII bytes as
// themselves, and 7,000 two-byte entries: every pair of lowercase letters as those letters
// (so that the strings of make_blocks match one at nearly every byte, and dump exactly as
// without a table), and Shift-JIS style codes as CJK characters.
std::string bench_table() {
    std::string table = "# 95 one-byte and 7,000 two-byte entries\n";
    const auto hex = [](unsigned byte) {
        const char digits[] = "0123456789ABCDEF";
        return std::string{digits[byte >> 4], digits[byte & 15]};
    };
    for (unsigned c = 0x20; c < 0x7F; ++c) table += hex(c) + "=" + static_cast<char>(c) + "\n";
    int pairs = 0;
    for (unsigned a = 'a'; a <= 'z'; ++a) {
        for (unsigned b = 'a'; b <= 'z'; ++b, ++pairs) {
            table += hex(a) + hex(b) + "=" + static_cast<char>(a) + static_cast<char>(b) + "\n";
        }
    }
    std::uint32_t character = 0x4E00;
    for (unsigned lead = 0x81; lead <= 0xEF && pairs < 7000; ++lead) {
        if (lead == 0xA0) lead = 0xE0;
        for (unsigned trail = 0x40; trail <= 0xFC && pairs < 7000; ++trail, ++pairs, ++character) {
            if (trail == 0x7F) ++trail;
            table += hex(lead) + hex(trail) + "=";
            table += static_cast<char>(0xE0 | character >> 12);
            table += static_cast<char>(0x80 | (character >> 6 & 0x3F));
            table += static_cast<char>(0x80 | (character & 0x3F));
            table += "\n";
        }
    }
    return table;
}

// Japanese-like text: strings of Shift-JIS kanji (code page 932's pairs from 88 9F on,
// 7,000 of them) after a short ASCII number, as a Japanese game's script holds them: most
// bytes above 7F, each the first or second of a pair. The texts are what the system's own
// code page 932 reads, so that the table of those 7,000 pairs and the printable ASCII bytes
// dumps the script as --encoding shift_jis does.
struct JapaneseText {
    std::vector<fixtures::Block> bytes, shown;
    std::string table;  // the equivalent character table
};

JapaneseText japanese_text(int strings, int per_block, int pairs_per_string) {
    const auto hex = [](unsigned byte) {
        const char digits[] = "0123456789ABCDEF";
        return std::string{digits[byte >> 4], digits[byte & 15]};
    };
    frame::Result<std::unique_ptr<frame::CodePageReader>> reader = frame::open_code_page(frame::windows_932);
    require(static_cast<bool>(reader), "this system cannot read code page 932");
    JapaneseText made;
    made.table = "# 95 one-byte and 7,000 two-byte entries of code page 932\n";
    for (unsigned c = 0x20; c < 0x7F; ++c) made.table += hex(c) + "=" + static_cast<char>(c) + "\n";
    std::vector<std::pair<std::string, std::string>> pairs;  // bytes, text
    for (unsigned lead = 0x88; lead <= 0xEA && pairs.size() < 7000; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFC && pairs.size() < 7000; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            std::string text;
            if ((lead == 0x88 && trail < 0x9F) || (*reader)->read(bytes, text)) continue;
            made.table += hex(lead) + hex(trail) + "=" + text + "\n";
            pairs.emplace_back(bytes, text);
        }
    }
    require(pairs.size() == 7000, "code page 932 has fewer kanji than expected");
    made.bytes.resize(static_cast<std::size_t>((strings + per_block - 1) / per_block));
    made.shown.resize(made.bytes.size());
    std::uint32_t next = 1;
    for (int i = 0; i < strings; ++i) {
        std::string bytes = std::to_string(i) + " ", text = bytes;
        for (int k = 0; k < pairs_per_string; ++k) {
            next = next * 1103515245u + 12345u;  // the same text on every run
            const auto& pair = pairs[(next >> 8) % pairs.size()];
            bytes += pair.first;
            text += pair.second;
        }
        made.bytes[static_cast<std::size_t>(i / per_block)].push_back(bytes);
        made.shown[static_cast<std::size_t>(i / per_block)].push_back(text);
    }
    return made;
}

void make_image(const std::string& folder, const Sizes& sizes) {
    std::vector<fixtures::HiddenFile> files = fixtures::numbered_hidden_files();
    std::uint64_t sector = 600;
    fs::create_directories(folder + "/iso_files");
    std::string list;  // where each hidden file lies in the image, for the read peer
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i == files.size() / 2) sector = 2097152 + 16;  // the second half lies past 4 GiB
        files[i].start = static_cast<std::uint32_t>(sector);
        files[i].sectors = sizes.hidden_sectors;
        files[i].data = fixtures::pattern(files[i].name, sizes.hidden_sectors * 2048);
        list += std::to_string(sector * 2048) + " " + std::to_string(files[i].data.size()) + " " + files[i].name + "\n";
        sector += sizes.hidden_sectors;
        require(fixtures::write_file(folder + "/iso_files/" + files[i].name, files[i].data),
                "cannot write the hidden files");
    }
    require(fixtures::write_file(folder + "/disc.list", list), "cannot write the read peer's list");
    require(fixtures::write_sparse_file(folder + "/disc.iso", fixtures::image_patches(files)),
            "cannot write the image");
}

// --- timing ------------------------------------------------------------------------------

struct Command {
    std::string name;
    std::vector<std::string> argv;
    std::string directory;
    std::string out;             // standard output to this file
    std::string clean;           // removed before each run, outside the timed span
    std::string clean_too = "";  // and this, for a command of two outputs
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times the tool (first) and its peers in alternation, after one warm-up run of each.
// Before each run, outside the timed span, the output of the last one is removed and the
// file system is synced: a run then does not pay for writing back what earlier runs left
// dirty, which otherwise made later runs of the same command differ by up to twice.
// Returns each command's peak memory in KiB.
std::vector<long> compare(const std::string& title, const std::vector<Command>& commands, int runs) {
    std::vector<std::vector<double>> seconds(commands.size());
    std::vector<long> rss(commands.size(), 0);
    for (int round = -1; round < runs; ++round) {
        for (std::size_t i = 0; i < commands.size(); ++i) {
            if (!commands[i].clean.empty()) fs::remove_all(commands[i].clean);
            if (!commands[i].clean_too.empty()) fs::remove_all(commands[i].clean_too);
            ::sync();
            const Timing t = run(commands[i].argv, commands[i].directory, commands[i].out);
            require(t.status == 0, commands[i].name + " failed");
            if (round < 0) continue;  // warm-up
            seconds[i].push_back(t.seconds);
            rss[i] = std::max(rss[i], t.max_rss_kib);
        }
    }
    std::printf("\n%s\n", title.c_str());
    std::printf("  %-28s %12s %16s %16s %14s\n", "command", "median (s)", "tool time / its", "round by round",
                "peak memory");
    const double tool = median(seconds[0]);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        const double m = median(seconds[i]);
        // The spread of the ratio: the tool's time over this command's in the same round.
        double lowest = 1.0, highest = 1.0;
        for (std::size_t r = 0; i > 0 && r < seconds[i].size(); ++r) {
            const double ratio = seconds[0][r] / seconds[i][r];
            lowest = r == 0 ? ratio : std::min(lowest, ratio);
            highest = r == 0 ? ratio : std::max(highest, ratio);
        }
        std::printf("  %-28s %12.4f %15.2fx %8.2f-%.2fx %11.1f MiB\n", commands[i].name.c_str(), m,
                    i == 0 ? 1.0 : tool / m, lowest, highest, static_cast<double>(rss[i]) / 1024.0);
    }
    std::fflush(stdout);
    return rss;
}

// The strings of make_blocks as a translator changed them all: words of 8 letters, each
// string 2 lines of a box 240 pixels wide once wrapped through fit_widths().
std::vector<fixtures::Block> changed_blocks(std::vector<fixtures::Block> blocks) {
    for (fixtures::Block& block : blocks) {
        for (std::string& text : block) {
            std::string changed = "Now";
            for (std::size_t at = text.find(": ") + 2; at < text.size(); at += 8) changed += " " + text.substr(at, 8);
            text = std::move(changed);
        }
    }
    return blocks;
}
// A font: a space 4 pixels wide, "i" and "l" 3, any other character 8.
constexpr const char* fit_widths = "# the bench's font\n20=4\n69=3\n6C=3\ndefault=8\n";

// Makes every workload and the dumps expected of it. Run in a child process, so that the
// memory it takes is not counted in the tools' peak memory (a forked child starts with its
// parent's resident pages).
void make_workloads(const std::string& folder, const Sizes& sizes, bool scripts_only, bool image_only) {
    using fixtures::BlockLayout;
    using fixtures::StringOrder;
    if (image_only) {
        make_image(folder, sizes);
        return;
    }
    if (!scripts_only) {
        make_archive(folder, "archive", sizes.archive);
        make_archive(folder, "small", sizes.small_files);
    }
    const auto bin_blocks = make_blocks(sizes.bin_blocks * sizes.strings_per_block, sizes.strings_per_block, 48);
    require(fixtures::write_file(folder + "/script.bin", fixtures::make_bin(bin_blocks, BlockLayout::in_order)) &&
                fixtures::write_file(folder + "/expected-bin.txt", fixtures::dump_of(bin_blocks)) &&
                fixtures::write_file(folder + "/table.tbl", bench_table()),
            "cannot write the .bin workload");
    fs::create_directories(folder + "/changed");
    require(
        fixtures::write_file(folder + "/changed/script.bin", fixtures::make_bin(bin_blocks, BlockLayout::in_order)) &&
            fixtures::write_file(folder + "/changed/script.txt", fixtures::dump_of(changed_blocks(bin_blocks))) &&
            fixtures::write_file(folder + "/font.tbl", fit_widths),
        "cannot write the changed .bin workload");
    const JapaneseText japanese =
        japanese_text(sizes.bin_blocks * sizes.strings_per_block, sizes.strings_per_block, 20);
    require(fixtures::write_file(folder + "/japanese.bin", fixtures::make_bin(japanese.bytes, BlockLayout::in_order)) &&
                fixtures::write_file(folder + "/expected-japanese.txt", fixtures::dump_of(japanese.shown)) &&
                fixtures::write_file(folder + "/japanese.tbl", japanese.table),
            "cannot write the Japanese-like .bin workload");
    const auto ctd_blocks = make_blocks(static_cast<int>(ctd_strings(sizes)), sizes.ctd_strings_per_block, 180);
    require(fixtures::write_file(folder + "/script.ctd", fixtures::make_ctd(ctd_blocks, BlockLayout::in_order)) &&
                fixtures::write_file(folder + "/shuffled.ctd",
                                     fixtures::make_ctd(ctd_blocks, BlockLayout::in_order, StringOrder::shuffled)) &&
                fixtures::write_file(folder + "/expected-ctd.txt", fixtures::dump_of(ctd_blocks)),
            "cannot write the .ctd workloads");
    const auto big_blocks = make_blocks(sizes.shuffled_bin_strings, sizes.most_strings_per_block, 48);
    require(fixtures::write_file(folder + "/ordered.bin", fixtures::make_bin(big_blocks, BlockLayout::in_order)) &&
                fixtures::write_file(folder + "/shuffled.bin",
                                     fixtures::make_bin(big_blocks, BlockLayout::in_order, StringOrder::shuffled)) &&
                fixtures::write_file(folder + "/expected-big-bin.txt", fixtures::dump_of(big_blocks)),
            "cannot write the shuffled .bin workloads");
    if (!scripts_only) make_image(folder, sizes);
}

// vimpack against a copy of the same image made by `cp` with `copy_option`, in `where`,
// which holds disc.iso and the changed ISO; with `reads`, also against that copy followed by
// the reads its comparison needs: every file of ISO, and the same ranges of the image.
// Returns vimpack's peak memory.
long compare_vimpack(const std::string& title, const std::string& where, const std::string& copy_option,
                     const std::string& reads_list, int runs) {
    std::vector<Command> commands = {
        {"vimpack disc.iso", {VIMPACK, "disc.iso"}, where, "", where + "/disc.new.iso"},
        {"cp " + copy_option, {"cp", copy_option, "disc.iso", "copy.iso"}, where, "", where + "/copy.iso"}};
    if (!reads_list.empty()) {
        commands.push_back({"cp " + copy_option + " + reads",
                            {"sh", "-c",
                             "cp " + copy_option +
                                 " disc.iso copy.iso && cat ISO/* >/dev/null && " READ_PEER " disc.iso " + reads_list},
                            where,
                            "",
                            where + "/copy.iso"});
    }
    return compare(title, commands, runs)[0];
}

// A file system whose copies share extents, made in a sparse file and loop-mounted.
struct SharingFileSystem {
    const char* name;     // as /proc/filesystems lists it
    const char* shown;    // in titles
    const char* package;  // the Debian package of its mkfs
    std::vector<std::string> mkfs;
};

// vimpack against cp --reflink=always, alone and with the reads vimpack's comparison needs,
// on each file system that shares extents, made in a sparse file of `folder` and
// loop-mounted there, when the machine allows it (root, the kernel's support, the mkfs
// program, a loop device); otherwise says why not.
void compare_vimpack_sharing_extents(const std::string& folder, int runs) {
    const SharingFileSystem file_systems[] = {
        {"xfs", "XFS (mkfs.xfs -m reflink=1)", "xfsprogs", {"mkfs.xfs", "-q", "-m", "reflink=1"}},
        {"btrfs", "btrfs", "btrfs-progs", {"mkfs.btrfs", "-q"}},
    };
    for (const SharingFileSystem& fs_kind : file_systems) {
        const std::string disk = folder + "/" + fs_kind.name + ".img", mounted = folder + "/" + fs_kind.name;
        std::string missing;
        if (::geteuid() != 0) missing = "root, to mount it";
        else if (run({"grep", "-qw", fs_kind.name, "/proc/filesystems"}, ".").status != 0)
            missing = std::string("the kernel's support of ") + fs_kind.name;
        else if (!on_path(fs_kind.mkfs[0])) missing = fs_kind.mkfs[0] + " (apt-get install " + fs_kind.package + ")";
        std::vector<std::string> mkfs = fs_kind.mkfs;
        mkfs.push_back(disk);
        fs::create_directories(mounted);
        if (missing.empty() && (run({"truncate", "-s", "12G", disk}, ".").status != 0 || run(mkfs, ".").status != 0 ||
                                run({"mount", "-o", "loop", disk, mounted}, ".").status != 0)) {
            missing = "a loop device to mount it";
        }
        if (!missing.empty()) {
            std::printf(
                "\n(no loop-mounted %s here: it needs %s; vimpack against cp --reflink=always there not "
                "measured)\n",
                fs_kind.shown, missing.c_str());
        } else {
            require(run({"cp", "--sparse=always", folder + "/disc.iso", mounted + "/disc.iso"}, ".").status == 0 &&
                        run({"cp", "-r", folder + "/ISO", mounted + "/ISO"}, ".").status == 0,
                    std::string("cannot fill the ") + fs_kind.shown);
            compare_vimpack(std::string("vimpack on a loop-mounted ") + fs_kind.shown +
                                ", extents shared by the kernel's copy (the mark: at most 1.2x cp "
                                "--reflink=always + the reads of what it compares)",
                            mounted, "--reflink=always", folder + "/disc.list", runs);
            run({"umount", mounted}, ".");
        }
        fs::remove(disk);
        fs::remove(mounted);
    }
}

// Dumps `script` in `work` and compares the dump, made beside the script, with `expected`.
void check_dump(const std::string& tool, const std::string& script, const std::string& expected,
                const std::string& work, const std::vector<std::string>& options = {}) {
    std::vector<std::string> argv = {tool};
    argv.insert(argv.end(), options.begin(), options.end());
    argv.push_back(script);
    require(run(argv, work).status == 0, tool + " failed on " + script);
    const std::string dump = script.substr(0, script.size() - 4) + ".txt";
    require(run({"cmp", "-s", dump, expected}, ".").status == 0, "the dump of " + script + " differs");
}

// --- the run ------------------------------------------------------------------------------

// One tool's peak memory on one workload of `entries` entries or strings.
struct PeakMemory {
    std::string tool, workload;
    std::uint64_t entries;
    long kib;
};

struct Bench {
    std::string folder, work;  // the workloads, and where the tools run
    Sizes sizes;
    bool small = false, keep = false, scripts_only = false, image_only = false;
    int runs = 5;
    std::vector<PeakMemory> peaks;  // for the summary against the memory mark
    // The scripts and the image take well under a second a run, and a machine's noise moves
    // such runs by tens of percent: they get four times the rounds.
    int quick_runs() const { return 4 * runs + 1; }
    // The options that dump through the workloads' tables and code page.
    std::vector<std::string> table() const { return {"--table", folder + "/table.tbl"}; }
    std::vector<std::string> japanese_table() const { return {"--table", folder + "/japanese.tbl"}; }
    static std::vector<std::string> shift_jis() { return {"--encoding", "shift_jis"}; }
};

Bench read_command_line(int argc, char** argv) {
    require(argc >= 2, "usage: bench FOLDER [--small] [--scripts | --image] [--runs N] [--keep]");
    Bench bench;
    bench.folder = fs::absolute(argv[1]).string();
    bench.work = bench.folder + "/work";
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0) bench.small = true;
        if (std::strcmp(argv[i], "--keep") == 0) bench.keep = true;
        if (std::strcmp(argv[i], "--scripts") == 0) bench.scripts_only = true;
        if (std::strcmp(argv[i], "--image") == 0) bench.image_only = true;
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) bench.runs = std::atoi(argv[++i]);
    }
    // Full: 8 × 1,250 files of 1 to 103 sectors (about 1 GiB); 10 × 10,000 files of 1 to
    // 4 sectors; 1,000 × 1,000 strings; the .ctd's 10 blocks of 32,767 strings (its most);
    // 1,000,000 .bin strings in blocks of 32,767; 144 hidden files of 1 MiB. Script blocks
    // are laid out in record order, as a tool writing the format would; the shuffled
    // scripts hold the same strings as their ordered twins, stored out of table order
    // within each block.
    bench.sizes = bench.small ? Sizes{{2, 20, 5}, {2, 50, 4}, 4, 50, 50, 2, 300, 128}
                              : Sizes{{8, 1250, 103}, {10, 10000, 4}, 1000, 1000, 32767, 512, 1000000, 32767};
    return bench;
}

// Makes the workloads in a process of their own, so that their memory is not the bench's.
void make_workloads_apart(const Bench& bench) {
    fs::remove_all(bench.folder);
    fs::create_directories(bench.work);
    std::printf("making workloads in %s ...\n", bench.folder.c_str());
    std::fflush(stdout);
    const pid_t maker = ::fork();
    if (maker == 0) {
        make_workloads(bench.folder, bench.sizes, bench.scripts_only, bench.image_only);
        std::exit(0);
    }
    int made = 0;
    ::waitpid(maker, &made, 0);
    require(WIFEXITED(made) && WEXITSTATUS(made) == 0, "could not make the workloads");
}

// The dumps of every script workload, before anything is timed.
void check_script_dumps(const Bench& bench) {
    const std::string& folder = bench.folder;
    const std::string& work = bench.work;
    check_dump(BINDUMP, folder + "/script.bin", folder + "/expected-bin.txt", work);
    check_dump(BINDUMP, folder + "/script.bin", folder + "/expected-bin.txt", work, bench.table());
    check_dump(BINDUMP, folder + "/japanese.bin", folder + "/expected-japanese.txt", work, bench.japanese_table());
    check_dump(BINDUMP, folder + "/japanese.bin", folder + "/expected-japanese.txt", work, Bench::shift_jis());
    check_dump(BINDUMP, folder + "/ordered.bin", folder + "/expected-big-bin.txt", work);
    check_dump(BINDUMP, folder + "/shuffled.bin", folder + "/expected-big-bin.txt", work);
    check_dump(CTDDUMP, folder + "/script.ctd", folder + "/expected-ctd.txt", work);
    check_dump(CTDDUMP, folder + "/shuffled.ctd", folder + "/expected-ctd.txt", work);
}

// Every output is checked before anything is timed.
void check_outputs(const Bench& bench) {
    const std::string& folder = bench.folder;
    const std::string& work = bench.work;
    if (!bench.scripts_only && !bench.image_only) {
        require(run({"tar", "--format=gnu", "-cf", folder + "/archive.tar", "-C", folder + "/tree", "archive"}, ".")
                        .status == 0,
                "cannot make the tar");
        fs::copy(folder + "/archive.dat", work + "/archive.dat");
        fs::copy(folder + "/small.dat", work + "/small.dat");
        for (const char* workers : {"TOOLS_EXTRACT_WORKERS=1", "TOOLS_EXTRACT_WORKERS=4"}) {
            for (const std::string name : {"archive", "small"}) {
                fs::remove_all(work + "/" + name);
                require(run({"env", workers, KORBEX, name + ".dat"}, work).status == 0, "korbex failed");
                require(same_trees(work + "/" + name, folder + "/tree/" + name), "korbex's tree differs");
            }
        }
        fs::remove_all(work + "/archive");
        require(run({COPY_PEER, "archive.dat", folder + "/archive.list"}, work).status == 0 &&
                    same_trees(work + "/archive", folder + "/tree/archive"),
                "the copy peer's tree differs");
    }
    if (!bench.image_only) check_script_dumps(bench);
    if (!bench.scripts_only) {
        require(run({VIMLORN, folder + "/disc.iso"}, work).status == 0, "vimlorn failed");
        require(same_trees(work + "/ISO", folder + "/iso_files"), "vimlorn's files differ");
    }
    std::printf(bench.scripts_only ? "outputs checked: the dumps are exact\n"
                : bench.image_only ? "outputs checked: the hidden files are exact\n"
                                   : "outputs checked: korbex tree, both dumps and the hidden files are exact\n");
}

// The serial path of the same build, chosen for measuring it alone.
std::vector<std::string> serial(const std::string& program, const std::string& input) {
    return {"env", "TOOLS_EXTRACT_WORKERS=1", program, input};
}

std::uint64_t archive_files(const ArchiveShape& shape) {
    return static_cast<std::uint64_t>(shape.tables) * static_cast<std::uint64_t>(shape.files_per_table);
}

// The archive's workload, as the titles name it.
std::string archive_title(const Bench& bench) {
    return "archive: " + std::to_string(archive_files(bench.sizes.archive)) + " files, " +
           std::to_string(fs::file_size(bench.folder + "/archive.dat") >> 20) + " MiB";
}

void time_korbex(Bench& bench) {
    const std::string& folder = bench.folder;
    const std::string& work = bench.work;
    const std::string tree = work + "/archive";
    std::vector<Command> archive = {
        {"korbex archive.dat", {KORBEX, "archive.dat"}, work, "", tree},
        {"korbex, serial path", serial(KORBEX, "archive.dat"), work, "", tree},
        {"copy peer (4 threads)", {COPY_PEER, "archive.dat", folder + "/archive.list"}, work, "", tree},
        {"GNU tar -xf", {"tar", "-xf", folder + "/archive.tar"}, work, "", tree},
    };
    if (on_path("bsdtar")) {
        archive.push_back({"bsdtar -xf", {"bsdtar", "-xf", folder + "/archive.tar"}, work, "", tree});
    } else std::printf("(bsdtar not found: apt-get install libarchive-tools to compare with it)\n");
    archive.push_back({"cp -r", {"cp", "-r", folder + "/tree/archive", tree}, work, "", tree});
    const std::vector<long> peaks = compare(
        archive_title(bench) + " (the mark: at most 0.8x the copy peer on 8 processors or more)", archive, bench.runs);
    bench.peaks.push_back({"korbex", "archive", archive_files(bench.sizes.archive), peaks[0]});
    // Two processors, as CI and many users' machines have.
    if (const std::string two = two_processors(); !two.empty()) {
        compare(archive_title(bench) + ", on processors " + two + " (the mark: at most 1.0x the copy peer)",
                {{"korbex archive.dat", pinned(two, {KORBEX, "archive.dat"}), work, "", tree},
                 {"copy peer (4 threads)", pinned(two, {COPY_PEER, "archive.dat", folder + "/archive.list"}), work, "",
                  tree}},
                bench.runs);
    } else {
        std::printf("\n(fewer than two processors here: the pass on two not measured)\n");
    }
}

// korpack with 10 files of the folder changed: 5 smaller (in place), 5 larger (moved),
// all whole sectors so that korbex gives them back exactly.
void time_korpack(Bench& bench) {
    const std::string& work = bench.work;
    const std::string tree = work + "/archive";
    const ArchiveShape& shape = bench.sizes.archive;
    fs::remove_all(tree);
    require(run({KORBEX, "archive.dat"}, work).status == 0, "korbex failed");
    for (int i = 0; i < 10; ++i) {
        const std::string file = tree + "/Table " + std::to_string(100 + i % shape.tables) + "/file" +
                                 std::to_string(i * 7 % shape.files_per_table) + ".bin";
        const std::uint64_t length = i < 5 ? 2048 : fs::file_size(file) + 4096;
        require(fixtures::write_file(file, fixtures::pattern("changed" + file, length)), "cannot change a file");
    }
    require(run({KORPACK, "archive.dat"}, work).status == 0, "korpack failed");
    const std::string unpacked = bench.folder + "/unpacked";
    fs::create_directories(unpacked);
    fs::rename(work + "/archive.new.dat", unpacked + "/archive.dat");
    require(run({KORBEX, "archive.dat"}, unpacked).status == 0, "korbex of korpack's archive failed");
    require(same_trees(unpacked + "/archive", tree), "korpack's archive does not give back the changed folder");
    std::printf("korpack's archive checked: korbex gives back the changed folder\n");
    const std::vector<long> peaks =
        compare("korpack: the same archive, 10 files changed (5 in place, 5 moved)",
                {{"korpack archive.dat", {KORPACK, "archive.dat"}, work, "", work + "/archive.new.dat"},
                 {"korbex archive.dat", {KORBEX, "archive.dat"}, unpacked, "", unpacked + "/archive"},
                 {"cp archive.dat", {"cp", "archive.dat", "copy.dat"}, unpacked, "", unpacked + "/copy.dat"}},
                bench.runs);
    bench.peaks.push_back({"korpack", "archive", archive_files(shape), peaks[0]});
    if (const std::string two = two_processors(); !two.empty()) {
        compare(
            "korpack: the same archive, 10 files changed, on processors " + two + " (the mark: at most 1.2x cp)",
            {{"korpack archive.dat", pinned(two, {KORPACK, "archive.dat"}), work, "", work + "/archive.new.dat"},
             {"cp archive.dat", pinned(two, {"cp", "archive.dat", "copy.dat"}), unpacked, "", unpacked + "/copy.dat"}},
            bench.runs);
    }
    fs::remove_all(unpacked);
}

void time_small_files(Bench& bench) {
    const std::string& folder = bench.folder;
    const std::string& work = bench.work;
    const std::string small_tree = work + "/small";
    const ArchiveShape& shape = bench.sizes.small_files;
    const std::string title = "archive of small files: " + std::to_string(archive_files(shape)) +
                              " files of 1 to 4 sectors, " +
                              std::to_string(fs::file_size(folder + "/small.dat") >> 20) + " MiB";
    const std::vector<long> extracted =
        compare(title,
                {{"korbex small.dat", {KORBEX, "small.dat"}, work, "", small_tree},
                 {"korbex, serial path", serial(KORBEX, "small.dat"), work, "", small_tree},
                 {"copy peer (4 threads)", {COPY_PEER, "small.dat", folder + "/small.list"}, work, "", small_tree},
                 {"cp -r", {"cp", "-r", folder + "/tree/small", small_tree}, work, "", small_tree}},
                bench.runs);
    bench.peaks.push_back({"korbex", "small files", archive_files(shape), extracted[0]});
    // The folder as korbex left it, unchanged: what a packer's memory grows with is entries.
    require(run({KORBEX, "small.dat"}, work).status == 0, "korbex failed");
    const std::vector<long> packed =
        compare(title + ", packed again unchanged",
                {{"korpack small.dat", {KORPACK, "small.dat"}, work, "", work + "/small.new.dat"},
                 {"cp small.dat", {"cp", "small.dat", "copy.dat"}, work, "", work + "/copy.dat"},
                 // What comparing cannot avoid: reading every file of the folder.
                 {"cp + cat of every file",
                  {"sh", "-c", "cp small.dat copy.dat && find small -type f -exec cat {} + >/dev/null"},
                  work,
                  "",
                  work + "/copy.dat"}},
                bench.runs);
    bench.peaks.push_back({"korpack", "small files", archive_files(shape), packed[0]});
    if (const std::string two = two_processors(); !two.empty()) {
        compare("archive of small files, on processors " + two,
                {{"korbex small.dat", pinned(two, {KORBEX, "small.dat"}), work, "", small_tree},
                 {"copy peer (4 threads)", pinned(two, {COPY_PEER, "small.dat", folder + "/small.list"}), work, "",
                  small_tree}},
                bench.runs);
    }
}

void time_scripts(Bench& bench) {
    const std::string& folder = bench.folder;
    const std::string& work = bench.work;
    for (const char* ext : {"bin", "ctd"}) {
        const std::string script = folder + "/script." + ext;
        const bool bin = std::string(ext) == "bin";
        const std::vector<long> peaks =
            compare(std::string(ext) + " script: " + std::to_string(fs::file_size(script) >> 20) + " MiB",
                    {{std::string(ext) + "dump", {bin ? BINDUMP : CTDDUMP, script}, work, "", folder + "/script.txt"},
                     {"strings -a -n 1",
                      {"strings", "-a", "-n", "1", script},
                      work,
                      work + "/strings.txt",
                      work + "/strings.txt"}},
                    bench.quick_runs());
        bench.peaks.push_back({std::string(ext) + "dump", "in table order",
                               bin ? bin_strings(bench.sizes) : ctd_strings(bench.sizes), peaks[0]});
    }
}

// The same .bin through the character table, against the dump without one; Japanese-like
// text through code page 932 against the equivalent table, and that table against the
// dump without one.
void time_tables(const Bench& bench) {
    const std::string& folder = bench.folder;
    const std::string& work = bench.work;
    {
        const std::string script = folder + "/script.bin";
        std::vector<std::string> with_table = bench.table();
        with_table.insert(with_table.begin(), BINDUMP);
        with_table.push_back(script);
        compare("bin script through a character table of 7,000 two-byte entries: " +
                    std::to_string(fs::file_size(script) >> 20) + " MiB (the mark: at most 2x bindump without one)",
                {{"bindump --table", with_table, work, "", folder + "/script.txt"},
                 {"bindump (no table)", {BINDUMP, script}, work, "", folder + "/script.txt"}},
                bench.quick_runs());
    }
    const std::string script = folder + "/japanese.bin";
    const auto dumped = [&](std::vector<std::string> options) {
        options.insert(options.begin(), BINDUMP);
        options.push_back(script);
        return options;
    };
    const std::string size = std::to_string(fs::file_size(script) >> 20) + " MiB";
    compare("bin script of Japanese-like text (Shift-JIS kanji) in code page 932: " + size +
                " (the mark: at most 1.2x bindump --table with the equivalent table)",
            {{"bindump --encoding shift_jis", dumped(Bench::shift_jis()), work, "", folder + "/japanese.txt"},
             {"bindump --table (7,000 pairs)", dumped(bench.japanese_table()), work, "", folder + "/japanese.txt"}},
            bench.quick_runs());
    compare("bin script of Japanese-like text through the equivalent table: " + size +
                " (the mark: at most 2x bindump without one)",
            {{"bindump --table (7,000 pairs)", dumped(bench.japanese_table()), work, "", folder + "/japanese.txt"},
             {"bindump (no table)", dumped({}), work, "", folder + "/japanese.txt"}},
            bench.quick_runs());
}

// The same strings stored in table order and shuffled within their blocks; the ratio of
// the two is the second line's.
void time_shuffled_scripts(Bench& bench) {
    const std::string& folder = bench.folder;
    const std::string& work = bench.work;
    const Sizes& sizes = bench.sizes;
    const struct {
        const char* ext;
        const char* tool;
        const char* ordered;
        int strings, per_block;
        const char* mark;
    } shuffled_scripts[] = {
        {"bin", BINDUMP, "ordered.bin", sizes.shuffled_bin_strings, sizes.most_strings_per_block, ""},
        {"ctd", CTDDUMP, "script.ctd", static_cast<int>(ctd_strings(sizes)), sizes.ctd_strings_per_block,
         " (the mark: at most 1.3x the same strings in table order, peak memory at most 8 MiB)"}};
    for (const auto& s : shuffled_scripts) {
        const std::string shuffled = folder + "/shuffled." + s.ext;
        const std::string ordered = folder + "/" + s.ordered;
        const std::string name = std::string(s.ext) + "dump";
        const std::vector<long> peaks = compare(
            std::string(s.ext) + " script: " + std::to_string(s.strings) + " strings in blocks of at most " +
                std::to_string(s.per_block) +
                ", shuffled within them: " + std::to_string(fs::file_size(shuffled) >> 20) + " MiB" + s.mark,
            {{name + " (shuffled)", {s.tool, shuffled}, work, "", folder + "/shuffled.txt"},
             {name + " (in table order)", {s.tool, ordered}, work, "", ordered.substr(0, ordered.size() - 4) + ".txt"},
             {"strings -a -n 1 (shuffled)",
              {"strings", "-a", "-n", "1", shuffled},
              work,
              work + "/strings.txt",
              work + "/strings.txt"}},
            bench.quick_runs());
        bench.peaks.push_back({name, "shuffled", static_cast<std::uint64_t>(s.strings), peaks[0]});
    }
}

// Every string of the .bin changed: measured through a width table and wrapped, against
// the check with no width options.
void time_fit(Bench& bench) {
    const std::string changed = bench.folder + "/changed/script.bin";
    const std::vector<long> peaks = compare(
        "bininsert --check, every string of the " + std::to_string(bin_strings(bench.sizes)) +
            "-string .bin changed: through a width table, wrapped to 240 pixels (the mark: at most 2x "
            "bininsert --check without width options)",
        {{"bininsert --check --widths",
          {BININSERT, "--check", "--widths", bench.folder + "/font.tbl", "--line-width", "240", "--wrap", changed},
          bench.work,
          "",
          ""},
         {"bininsert --check", {BININSERT, "--check", changed}, bench.work, "", ""}},
        bench.quick_runs());
    bench.peaks.push_back({"bininsert --check --widths", "every string changed", bin_strings(bench.sizes), peaks[0]});
}

void time_vimlorn(Bench& bench) {
    const std::string& folder = bench.folder;
    const std::string& work = bench.work;
    const std::string iso = work + "/ISO";
    const std::vector<long> peaks =
        compare("disc image: 144 hidden files, " + std::to_string(144ull * bench.sizes.hidden_sectors * 2048 >> 20) +
                    " MiB, half of them past 4 GiB",
                {{"vimlorn disc.iso", {VIMLORN, folder + "/disc.iso"}, work, "", iso},
                 {"vimlorn, serial path", serial(VIMLORN, folder + "/disc.iso"), work, "", iso},
                 {"cp -r (same 144 files)", {"cp", "-r", folder + "/iso_files", iso}, work, "", iso}},
                bench.quick_runs());
    bench.peaks.push_back({"vimlorn", "disc image", hidden_files, peaks[0]});
}

// vimpack --patch against xdelta3 -e -s of the two images, in `folder`, which holds disc.iso,
// the changed ISO and vimpack's disc.new.iso. Each VCDIFF patch is checked first: xdelta3 -d
// of it gives vimpack's image.
void compare_patches(const std::string& folder, int runs) {
    const std::string applies = "xdelta3 -d -c -s disc.iso vimpack.xdelta | cmp -s - disc.new.iso";
    require(run({VIMPACK, "--patch", "vimpack.xdelta", "disc.iso"}, folder).status == 0 &&
                run({"sh", "-c", applies}, folder).status == 0,
            "xdelta3 -d of vimpack's patch does not give vimpack's image");
    require(run({VIMPACK, "--patch", "vimpack.bps", "disc.iso"}, folder).status == 0, "vimpack --patch failed");
    std::printf("\nxdelta3 -d of vimpack --patch vimpack.xdelta gives vimpack's image\n");
    for (const char* patch : {"change.xdelta", "vimpack.xdelta", "vimpack.bps"}) {
        std::printf("%s: %ju bytes\n", patch, static_cast<std::uintmax_t>(fs::file_size(folder + "/" + patch)));
    }
    const auto vimpack = [&](const std::string& option, const std::string& patch) {
        return Command{
            "vimpack " + option + " " + patch, {VIMPACK, option, patch, "disc.iso"}, folder, "", folder + "/" + patch,
            folder + "/disc.new.iso"};
    };
    compare("patches of that change: vimpack's, written from what it changed, against xdelta3's of both images",
            {vimpack("--patch", "x.xdelta"),
             vimpack("--patch", "x.bps"),
             vimpack("--patch-only", "only.xdelta"),
             {"vimpack (no patch)", {VIMPACK, "disc.iso"}, folder, "", folder + "/disc.new.iso"},
             // What --patch-only adds to it is the patch's own cost.
             {"vimpack --check (nothing written)", {VIMPACK, "--check", "disc.iso"}, folder, "", ""},
             {"xdelta3 -e -s",
              {"xdelta3", "-e", "-f", "-s", "disc.iso", "disc.new.iso", "change.xdelta"},
              folder,
              "",
              folder + "/change.xdelta"}},
            runs);
}

// vimpack with 3 files of ISO changed, the image's own files: two in place (one past
// 4 GiB), one grown by 2 sectors and moved to the end.
void time_vimpack(Bench& bench) {
    const std::string& folder = bench.folder;
    const std::string iso = bench.work + "/ISO";
    const std::uint64_t hidden_bytes = std::uint64_t{bench.sizes.hidden_sectors} * 2048;
    for (const auto& [name, length] : {std::pair<const char*, std::uint64_t>{"FILE000.BIN", hidden_bytes},
                                       {"FILE100.BIN", hidden_bytes},
                                       {"FILE050.BIN", hidden_bytes + 4096}}) {
        require(fixtures::write_file(iso + "/" + name, fixtures::pattern(std::string("changed ") + name, length)),
                "cannot change a hidden file");
    }
    fs::rename(iso, folder + "/ISO");
    require(run({VIMPACK, "disc.iso"}, folder).status == 0, "vimpack failed");
    const std::string again = folder + "/again";
    fs::create_directories(again);
    require(run({VIMLORN, folder + "/disc.new.iso"}, again).status == 0 && same_trees(again + "/ISO", folder + "/ISO"),
            "vimlorn of vimpack's image does not give back the changed files");
    fs::remove_all(again);
    std::printf("vimpack's image checked: vimlorn gives back the changed files\n");
    if (bench.small) {
        std::printf("(the patch of the changed image is measured at full size only)\n");
    } else if (on_path("xdelta3")) {
        require(run({"xdelta3", "-e", "-f", "-s", "disc.iso", "disc.new.iso", "change.xdelta"}, folder).status == 0,
                "xdelta3 failed");
        std::printf("\nxdelta3 -e -s disc.iso disc.new.iso change.xdelta: %ju bytes\n",
                    static_cast<std::uintmax_t>(fs::file_size(folder + "/change.xdelta")));
        compare_patches(folder, bench.runs);
    } else {
        std::printf("(xdelta3 not found: apt-get install xdelta3 to measure the patch of a change)\n");
    }
    const long peak = compare_vimpack(
        "vimpack: the image, 3 files changed (2 in place, 1 moved), against a sparse copy (the mark: at most 1.2x "
        "cp --sparse=always)",
        folder, "--sparse=always", "", bench.runs);
    bench.peaks.push_back({"vimpack", "disc image", hidden_files, peak});
    if (!bench.small) compare_vimpack_sharing_extents(folder, bench.runs);
}

// Each tool's peak memory against the mark of 8 MiB plus a stated number of bytes an entry
// (a file of the archive or the image) or a string: the bytes an entry above 8 MiB, and,
// for a tool measured on two workloads, one of ten times the other's entries or more, what
// each entry more costs between them.
void print_peaks(const Bench& bench) {
    constexpr long base_kib = 8 * 1024;
    std::printf("\npeak memory (the mark: at most 8 MiB plus a stated number of bytes an entry or string)\n");
    std::printf("  %-28s %-22s %10s %11s %22s\n", "tool", "workload", "entries", "peak", "bytes an entry over 8 MiB");
    for (const PeakMemory& p : bench.peaks) {
        const long over = p.kib - base_kib;
        const std::string per_entry =
            over <= 0
                ? "none"
                : std::to_string(std::lround(static_cast<double>(over) * 1024.0 / static_cast<double>(p.entries)));
        std::printf("  %-28s %-22s %10ju %7.1f MiB %22s\n", p.tool.c_str(), p.workload.c_str(),
                    static_cast<std::uintmax_t>(p.entries), static_cast<double>(p.kib) / 1024.0, per_entry.c_str());
    }
    for (std::size_t i = 0; i < bench.peaks.size(); ++i) {
        for (std::size_t j = i + 1; j < bench.peaks.size(); ++j) {
            const PeakMemory &a = bench.peaks[i], &b = bench.peaks[j];
            // Over fewer entries the difference is noise.
            if (a.tool != b.tool || b.entries < 10 * a.entries) continue;
            const double slope = static_cast<double>(b.kib - a.kib) * 1024.0 /
                                 (static_cast<double>(b.entries) - static_cast<double>(a.entries));
            std::printf("  %s: %.0f bytes an entry more, from %ju entries (%s) to %ju (%s)\n", a.tool.c_str(), slope,
                        static_cast<std::uintmax_t>(a.entries), a.workload.c_str(),
                        static_cast<std::uintmax_t>(b.entries), b.workload.c_str());
        }
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Bench bench = read_command_line(argc, argv);
    make_workloads_apart(bench);
    check_outputs(bench);
    if (!bench.scripts_only && !bench.image_only) {
        time_korbex(bench);
        time_korpack(bench);
        time_small_files(bench);
    }
    if (!bench.image_only) {
        time_scripts(bench);
        time_tables(bench);
        time_fit(bench);
        time_shuffled_scripts(bench);
    }
    if (!bench.scripts_only) {
        time_vimlorn(bench);
        time_vimpack(bench);
    }
    print_peaks(bench);
    if (!bench.keep) fs::remove_all(bench.folder);
    return 0;
}
