// Builders of synthetic game files for tests, fuzz seeds, samples and benchmarks: archives,
// scripts and disc images laid out in code, never copied from real game files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fixtures {

constexpr std::uint64_t sector = 2048;

// Little-endian writes into a byte string, growing it with zeros as needed.
void put_bytes(std::string& bytes, std::uint64_t at, std::string_view value);
void put_u16le(std::string& bytes, std::uint64_t at, std::uint16_t value);
void put_u32le(std::string& bytes, std::uint64_t at, std::uint32_t value);

// Bytes that differ from file to file and sector to sector, so a misplaced copy shows.
std::string pattern(std::string_view seed, std::uint64_t length);

// The bytes of a file of `sectors` sectors whose data begins with `data`: zeros after it.
std::string sectors_of(std::string data, std::uint64_t sectors);

// --- .dat archive -----------------------------------------------------------------------
struct DatFile {
    std::string name;     // written into the 24-byte field, cut to 24 bytes
    std::uint32_t start;  // sectors from the table's base sector
    std::uint32_t sectors;
    std::string data;  // written at the file's position (may be shorter than its size)
};
struct DatTable {
    std::uint32_t id;
    std::uint32_t base_sector;  // the file table is written here
    std::vector<DatFile> files;
};
// The directory at byte 0 (with its terminating record), then every file table and its
// files' data at the positions given.
std::string make_dat(const std::vector<DatTable>& tables);

// --- .bin and .ctd scripts ---------------------------------------------------------------
using Block = std::vector<std::string>;  // the strings of one block, without their 0 bytes

// The first block follows the records directly (its offset is the first word, which sets
// the block count). By default the others are laid out in reverse order of their records,
// so that a dumper that followed the file layout instead of the records would show it;
// `in_order` lays them out as their records go, as a tool writing the format would.
enum class BlockLayout { reversed, in_order };
// Within a block, the strings are stored in table order, or in a fixed shuffle (the same
// from run to run) as a script whose strings were moved about would have them.
enum class StringOrder { table, shuffled };
std::string make_bin(const std::vector<Block>& blocks, BlockLayout layout = BlockLayout::reversed);
std::string make_bin(const std::vector<Block>& blocks, BlockLayout layout, StringOrder strings);
std::string make_ctd(const std::vector<Block>& blocks, BlockLayout layout = BlockLayout::reversed);
std::string make_ctd(const std::vector<Block>& blocks, BlockLayout layout, StringOrder strings);

// The expected text dump of those blocks.
std::string dump_of(const std::vector<Block>& blocks);

// The dump of `edited` made with each string's original above it (--with-original): the
// strings of `originals`, in the same places, as lines starting "//".
std::string dump_with_originals(const std::vector<Block>& originals, const std::vector<Block>& edited);

// A dump as an editor set to CRLF line ends saves it: a CR before every LF that has none.
std::string saved_with_crlf(std::string dump);

// The script the dump reader's fuzzer reads its dumps against (made with make_bin), whose
// dump seeds it: strings with markers, newlines and shared-looking text, an empty block.
std::vector<Block> dump_fuzz_script();

// The script the character table's fuzzer dumps and inserts through its tables (made with
// make_bin), and a table that reads it: ASCII, Shift-JIS style pairs and a longer entry, a
// line break, an end token, and bytes with no entry, "<" and "$" beside them.
std::vector<Block> table_fuzz_script();
std::string table_fuzz_table();

// --- disc image ---------------------------------------------------------------------------
constexpr std::uint64_t hidden_table_at = 1189888;
constexpr int hidden_entries = 144;

struct HiddenFile {
    std::string name;  // written into the 16-byte field, cut to 16 bytes
    std::uint32_t start;
    std::uint32_t sectors;
    std::string data;  // written at start × 2048
};
// 144 files "FILE000.BIN" ... "FILE143.BIN" with distinct small data.
std::vector<HiddenFile> numbered_hidden_files();

// A part of a file to write at a position; the gaps between parts stay holes.
struct Patch {
    std::uint64_t at;
    std::string bytes;
};
std::vector<Patch> image_patches(const std::vector<HiddenFile>& files);
// An ISO 9660 volume descriptor set from sector 16: a primary descriptor, `supplementary`
// supplementary ones, and the set terminator, each giving `volume_sectors` as the volume's
// size (bytes 80 to 87: little-endian, then big-endian). Other fields are left zero.
std::vector<Patch> iso_descriptors(std::uint32_t volume_sectors, int supplementary);
// The image as one string (for images without far-away data).
std::string flatten(const std::vector<Patch>& patches);

// Writes a file from patches, sparse where nothing is written; `size` 0 means "up to the
// last patch". Returns false when the file cannot be written.
bool write_sparse_file(const std::string& path, const std::vector<Patch>& patches, std::uint64_t size = 0);
bool write_file(const std::string& path, std::string_view bytes);

}  // namespace fixtures
