// The fixture builders.
#include "fixtures.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fixtures {

// Builds archives, scripts and disc images as byte strings, without reading any input. The put
// functions write at absolute offsets and grow the string with zeros, so a builder can write
// fields in whatever order suits it, and a later write replaces an earlier one at the same place.
// The script builders fix the offsets of their blocks first, then write the records, then each
// block's header, entries and strings. Disc images are made as lists of patches, which flatten
// joins in memory and write_sparse_file puts on disk. An empty value writes nothing and does not
// grow the string.
void put_bytes(std::string& bytes, std::uint64_t at, std::string_view value) {
    if (value.empty()) return;
    if (bytes.size() < at + value.size()) bytes.resize(at + value.size(), '\0');
    bytes.replace(at, value.size(), value);
}

// Shifting the value gives the same byte order on every host: 0x1234 becomes 34 12. The length is
// passed on explicitly because the array has no terminator and may hold zeros.
void put_u16le(std::string& bytes, std::uint64_t at, std::uint16_t value) {
    const char le[2] = {static_cast<char>(value), static_cast<char>(value >> 8)};
    put_bytes(bytes, at, {le, 2});
}

void put_u32le(std::string& bytes, std::uint64_t at, std::uint32_t value) {
    const char le[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                        static_cast<char>(value >> 24)};
    put_bytes(bytes, at, {le, 4});
}

// The seed is folded into a 32-bit state, which a linear generator then steps once per byte. The
// same seed therefore gives the same bytes each time, and a shorter result is the beginning of a
// longer one.
std::string pattern(std::string_view seed, std::uint64_t length) {
    std::uint32_t state = 2166136261u;
    for (const char c : seed) state = (state ^ static_cast<unsigned char>(c)) * 16777619u;
    std::string bytes(length, '\0');
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        // The top byte is taken because the low bits of such a generator repeat after a few steps.
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string sectors_of(std::string data, std::uint64_t sectors) {
    // This also cuts data that is longer than the sectors asked for.
    data.resize(sectors * sector, '\0');
    return data;
}

std::string make_dat(const std::vector<DatTable>& tables) {
    std::string bytes;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        put_u32le(bytes, i * 32, tables[i].id);
        put_u32le(bytes, i * 32 + 4, tables[i].base_sector);
        put_u32le(bytes, i * 32 + 8, static_cast<std::uint32_t>(tables[i].files.size()));
    }
    put_u32le(bytes, tables.size() * 32, 0);  // the terminating record
    // The write above ends 4 bytes into the last record; this completes its 32 bytes. Without
    // tables the directory is that one zero record.
    bytes.resize(tables.size() * 32 + 32, '\0');
    for (const DatTable& table : tables) {
        // The product is 64-bit because `sector` is, so a high base sector does not wrap.
        const std::uint64_t base = table.base_sector * sector;
        for (std::size_t j = 0; j < table.files.size(); ++j) {
            const DatFile& file = table.files[j];
            const std::uint64_t entry = base + j * 48;
            // Clearing all 48 bytes first pads a short name with zeros, removes anything an
            // earlier write left here, and makes the entry's last 4 bytes exist, since the fields
            // end at byte 44.
            put_bytes(bytes, entry, std::string(48, '\0'));
            put_bytes(bytes, entry, std::string_view(file.name).substr(0, 24));
            put_u32le(bytes, entry + 36, file.sectors);
            put_u32le(bytes, entry + 40, file.start);
            // With base sector 2 and start 3, the data goes to 4096 + 6144 = 10240. Its length
            // comes from the data alone, not from `sectors`.
            put_bytes(bytes, base + file.start * sector, file.data);
        }
        // The terminating entry, unless the table is cut short on purpose by its data.
        const std::uint64_t end = base + table.files.size() * 48;
        // This only grows the string: where file data already lies behind the last entry, those
        // bytes stay as they are.
        if (bytes.size() < end + 48) bytes.resize(end + 48, '\0');
    }
    return bytes;
}

namespace {

// Lays out blocks after `blocks.size() + 1` records: the first block directly after them,
// then the rest. Returns each block's offset; `block_size` gives a block's length.
template <typename Size>
std::vector<std::uint32_t> place_blocks(const std::vector<Block>& blocks, Size block_size, BlockLayout layout) {
    std::vector<std::uint32_t> offsets(blocks.size());
    // Three blocks have four records, so the first block starts at 128.
    std::uint32_t next = static_cast<std::uint32_t>((blocks.size() + 1) * 32);
    std::vector<std::size_t> order;
    if (!blocks.empty()) order.push_back(0);
    if (layout == BlockLayout::in_order) {
        for (std::size_t i = 1; i < blocks.size(); ++i) order.push_back(i);
    } else {
        // The test comes before the decrement takes effect: for three blocks it visits 2, then 1,
        // and leaves out 0, which is placed already. For none or one the loop ends at once.
        for (std::size_t i = blocks.size(); i-- > 1;) order.push_back(i);
    }
    for (const std::size_t i : order) {
        // Offsets are stored by record number, whatever the order of placing. Blocks of 20, 33 and
        // 16 bytes laid out in reverse get 128, 164 and 148.
        offsets[i] = next;
        // The length is rounded up to a multiple of 4, so 33 bytes take 36 and each block starts
        // aligned.
        next += static_cast<std::uint32_t>((block_size(blocks[i]) + 3) / 4 * 4);
    }
    return offsets;
}

// For two blocks the first offset is 96, from which a reader gets (96 - 32) / 32 = 2 blocks; the
// third record, at 64, holds 96 too.
std::string records(const std::vector<std::uint32_t>& offsets) {
    std::string bytes;
    for (std::size_t i = 0; i < offsets.size(); ++i) put_u32le(bytes, i * 32, offsets[i]);
    // The record before the first block, which (first word - 32) / 32 leaves out. With no
    // block at all it is the first record, and 32 says "no block".
    put_u32le(bytes, offsets.size() * 32, static_cast<std::uint32_t>(offsets.size() * 32 + 32));
    bytes.resize(offsets.size() * 32 + 32, '\0');
    return bytes;
}

std::size_t text_size(const Block& block) {
    std::size_t size = 0;
    // The extra byte is the 0 that put_strings writes after each string; the two must agree, or
    // blocks would overlap.
    for (const std::string& s : block) size += s.size() + 1;
    return size;
}

// The order in which block number `block` stores its `count` strings: a Fisher-Yates
// shuffle driven by a fixed generator, so the same fixture comes out every time.
std::vector<std::size_t> storage_order(std::size_t count, std::size_t block, StringOrder order) {
    std::vector<std::size_t> stored(count);
    for (std::size_t j = 0; j < count; ++j) stored[j] = j;
    if (order == StringOrder::shuffled) {
        // Mixing in the block number starts each block's shuffle from a different state.
        std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(block);
        for (std::size_t j = count; j > 1; --j) {
            state = state * 1103515245u + 12345u;
            // The remainder is below j, so an element may stay where it is. Counts of 0 and 1
            // never get here.
            std::swap(stored[j - 1], stored[(state >> 8) % j]);
        }
    }
    return stored;
}

// Writes the strings of `block` from `at` in storage order; returns each one's offset from
// `at`, in table order.
std::vector<std::uint32_t> put_strings(std::string& bytes, std::uint64_t at, const Block& block, std::size_t number,
                                       StringOrder order) {
    std::vector<std::uint32_t> offsets(block.size());
    std::uint32_t text = 0;
    for (const std::size_t j : storage_order(block.size(), number, order)) {
        // Indexed by table position: if "ab" and "c" are stored as "c", "ab", the offsets are 2
        // and 0.
        offsets[j] = text;
        // Appending the 0 byte also means an empty string still writes one byte, so it gets an
        // offset of its own.
        put_bytes(bytes, at + text, block[j] + '\0');
        text += static_cast<std::uint32_t>(block[j].size() + 1);
    }
    return offsets;
}

}  // namespace

std::string make_bin(const std::vector<Block>& blocks, BlockLayout layout) {
    return make_bin(blocks, layout, StringOrder::table);
}

std::string make_bin(const std::vector<Block>& blocks, BlockLayout layout, StringOrder strings) {
    // This must equal what the loop below writes: a 16-byte header, 8 bytes per string, then the
    // text. A smaller value would let the next block overwrite this one's end.
    const auto block_size = [](const Block& b) { return 16 + 8 * b.size() + text_size(b); };
    const std::vector<std::uint32_t> offsets = place_blocks(blocks, block_size, layout);
    std::string bytes = records(offsets);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::uint64_t at = offsets[i];
        put_bytes(bytes, at, "MVS");
        put_u16le(bytes, at + 6, static_cast<std::uint16_t>(blocks[i].size()));
        const std::uint32_t text = static_cast<std::uint32_t>(16 + 8 * blocks[i].size());
        const std::vector<std::uint32_t> string_at = put_strings(bytes, at + text, blocks[i], i, strings);
        for (std::size_t j = 0; j < blocks[i].size(); ++j) {
            put_u32le(bytes, at + 16 + 8 * j, 0xDEADBEEF);  // the unread half of the entry
            // Offsets count from the start of the block, so the text's own offset is added: with
            // two strings the text begins at 32, and the first string stored has offset 32.
            put_u32le(bytes, at + 20 + 8 * j, text + string_at[j]);
        }
    }
    if (blocks.empty()) put_bytes(bytes, 32, "MVS");  // a magic with no block: accepted
    return bytes;
}

std::string make_ctd(const std::vector<Block>& blocks, BlockLayout layout) {
    return make_ctd(blocks, layout, StringOrder::table);
}

std::string make_ctd(const std::vector<Block>& blocks, BlockLayout layout, StringOrder strings) {
    // Entries here take 4 bytes, not the 8 of make_bin.
    const auto block_size = [](const Block& b) { return 16 + 4 * b.size() + text_size(b); };
    const std::vector<std::uint32_t> offsets = place_blocks(blocks, block_size, layout);
    std::string bytes = records(offsets);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::uint64_t at = offsets[i];
        const std::uint32_t table = 16;
        const std::uint32_t text_base = static_cast<std::uint32_t>(table + 4 * blocks[i].size());
        put_bytes(bytes, at, "CTD0");
        put_u16le(bytes, at + 4, static_cast<std::uint16_t>(blocks[i].size()));
        put_u32le(bytes, at + 8, table);
        put_u32le(bytes, at + 12, text_base);
        const std::vector<std::uint32_t> string_at = put_strings(bytes, at + text_base, blocks[i], i, strings);
        // Unlike in make_bin, these offsets count from the text base given in the header, so the
        // first string stored has offset 0.
        for (std::size_t j = 0; j < blocks[i].size(); ++j) put_u32le(bytes, at + table + 4 * j, string_at[j]);
    }
    return bytes;
}

std::string dump_of(const std::vector<Block>& blocks) {
    std::string dump;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        // Blocks are numbered from 1, and an empty block still gets its heading and closing blank
        // lines.
        dump += "[FILE " + std::to_string(i + 1) + "]\n\n";
        for (const std::string& s : blocks[i]) dump += "<start>" + s + "<end>\n\n";
        dump += "\n\n\n";
    }
    return dump;
}

std::string dump_with_originals(const std::vector<Block>& originals, const std::vector<Block>& edited) {
    std::string dump;
    for (std::size_t i = 0; i < edited.size(); ++i) {
        dump += "[FILE " + std::to_string(i + 1) + "]\n\n";
        for (std::size_t j = 0; j < edited[i].size(); ++j) {
            dump += "//";
            // Each line of an original needs its own "//", so "two\nlines" becomes "//two" and
            // "//lines". `originals` must have a string at every place `edited` has one, as the
            // index is not checked.
            for (const char c : originals[i][j]) dump += c == '\n' ? std::string("\n//") : std::string(1, c);
            dump += "\n<start>" + edited[i][j] + "<end>\n\n";
        }
        dump += "\n\n\n";
    }
    return dump;
}

std::string saved_with_crlf(std::string dump) {
    std::string saved;
    for (std::size_t i = 0; i < dump.size(); ++i) {
        // The test looks at the input, not at what was saved, so "a\r\nb\n" becomes "a\r\nb\r\n"
        // with no CR doubled.
        if (dump[i] == '\n' && (i == 0 || dump[i - 1] != '\r')) saved += '\r';
        saved += dump[i];
    }
    return saved;
}

std::vector<Block> dump_fuzz_script() {
    // The last string looks like the heading of a fifth block, though there are four.
    return {{"one", "two\nlines", ""}, {}, {"<start>three<end>", "four"}, {"\n\n\n[FILE 5]"}};
}

std::vector<Block> table_fuzz_script() {
    return {{"Hello\x81\x40world", "\x82\xA0\x82\xA2\x82\xA0!\xFE", ""},
            {},
            {"a<b$c<\x01$", "\xFF\x80<start>", "ab ba abba\n"}};
}

std::string table_fuzz_table() {
    std::string table = "# ASCII as itself, a few letters in pairs\n";
    const char hex[] = "0123456789ABCDEF";
    for (unsigned c = 0x20; c < 0x7F; ++c) {
        // For 0x41 this gives the line "41=A".
        table += std::string{hex[c >> 4], hex[c & 15], '='} + static_cast<char>(c) + "\n";
    }
    return table + "6162=ab\n6261=ba\n8140=\xE3\x80\x80\n82A0=\xE3\x81\x82\n82A2=\xE3\x81\x84\n" +
           "82A082A2=\xE3\x81\x82\xE3\x81\x84!\n*FE\n/FF=[END]\n";
}

std::vector<HiddenFile> numbered_hidden_files() {
    std::vector<HiddenFile> files;
    const std::uint32_t first_data_sector = 600;  // past the table, which ends in sector 583
    for (int i = 0; i < hidden_entries; ++i) {
        char name[24];  // room for any int, though the names here have 3 digits
        std::snprintf(name, sizeof name, "FILE%03d.BIN", i);
        const std::uint32_t sectors = static_cast<std::uint32_t>(i % 3);
        // Starts lie 2 sectors apart and sizes run 0, 1, 2, so files never overlap: number 5 takes
        // sectors 610 and 611, and number 6 starts at 612 with no data.
        files.push_back(
            {name, first_data_sector + 2 * static_cast<std::uint32_t>(i), sectors, pattern(name, sectors * sector)});
    }
    return files;
}

std::vector<Patch> image_patches(const std::vector<HiddenFile>& files) {
    std::string table(hidden_entries * 32, '\0');
    std::vector<Patch> patches;
    // Files past the table's 144 entries are left out; with fewer, the remaining entries stay
    // zero.
    for (std::size_t i = 0; i < files.size() && i < hidden_entries; ++i) {
        put_bytes(table, i * 32, std::string_view(files[i].name).substr(0, 16));
        put_u32le(table, i * 32 + 16, files[i].start);
        put_u32le(table, i * 32 + 20, files[i].sectors);
        if (!files[i].data.empty()) patches.push_back({files[i].start * sector, files[i].data});
    }
    // The table is complete only after the loop, yet goes first, so file data placed over it would
    // win when the patches are applied in order.
    patches.insert(patches.begin(), Patch{hidden_table_at, table});
    return patches;
}

std::vector<Patch> iso_descriptors(std::uint32_t volume_sectors, int supplementary) {
    std::vector<Patch> patches;
    for (int i = 0; i < supplementary + 2; ++i) {
        std::string descriptor(sector, '\0');
        const bool last = i == supplementary + 1;
        // The terminator is tested first. With one supplementary descriptor the types are 1, 2 and
        // 255, in sectors 16, 17 and 18.
        descriptor[0] = static_cast<char>(last ? 255 : i == 0 ? 1 : 2);
        put_bytes(descriptor, 1, "CD001");
        descriptor[6] = 1;  // the descriptor's version
        if (!last) {
            put_u32le(descriptor, 80, volume_sectors);
            for (int byte = 0; byte < 4; ++byte) {
                // The highest byte comes first: 300 is stored as 2C 01 00 00 at 80 and as 00 00 01
                // 2C here.
                descriptor[84 + byte] = static_cast<char>(volume_sectors >> (24 - 8 * byte));
            }
        }
        patches.push_back({(16 + static_cast<std::uint64_t>(i)) * sector, descriptor});
    }
    return patches;
}

std::string flatten(const std::vector<Patch>& patches) {
    std::string bytes;
    // Memory is used for every gap, up to the end of the furthest patch.
    for (const Patch& patch : patches) put_bytes(bytes, patch.at, patch.bytes);
    return bytes;
}

bool write_sparse_file(const std::string& path, const std::vector<Patch>& patches, std::uint64_t size) {
    const std::filesystem::path file = std::filesystem::u8path(path);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        for (const Patch& patch : patches) {
            out.seekp(static_cast<std::streamoff>(patch.at));
            out.write(patch.bytes.data(), static_cast<std::streamsize>(patch.bytes.size()));
            // Raising the size to the furthest patch's end keeps the resize below from cutting
            // data: a patch of 5 bytes at 10 gives at least 15.
            size = std::max<std::uint64_t>(size, patch.at + patch.bytes.size());
        }
        // Closing flushes the buffer, so the check after it also catches a write that fails only
        // then, as well as a failed open.
        out.close();
        if (!out) return false;
    }
    // Extending the file leaves the gaps and the tail as holes where the file system can.
    std::error_code error;
    std::filesystem::resize_file(file, size, error);
    return !error;
}

bool write_file(const std::string& path, std::string_view bytes) {
    return write_sparse_file(path, {{0, std::string(bytes)}}, bytes.size());
}

}  // namespace fixtures
