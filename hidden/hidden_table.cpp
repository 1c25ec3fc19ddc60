// Reading the hidden file table.
#include "hidden_table.hpp"

#include "sectors.hpp"

namespace hidden {

// An entry is read straight down and checked once.
static_assert(start_field_at == name_width && size_field_at == start_field_at + 4, "the fields follow each other");

// Gives all entries or none: a fault in any entry returns the failure and drops those gathered so
// far, so a caller never holds a partial table.
frame::Result<HiddenTable> read_hidden_table(frame::ByteReader& reader) {
    HiddenTable table;
    if (!reader.holds(table_at, table_end - table_at)) return frame::failure(frame::error_cut_off);
    for (std::uint32_t i = 0; i < entry_count; ++i) {
        // Only 24 of an entry's 32 bytes are read, so each entry is sought afresh: i = 1 starts at
        // byte 1,189,920.
        reader.seek(table_at + i * entry_size);
        HiddenEntry entry{i + 1, reader.name(name_width), 0, 0};
        // No seek comes before this read, because the name's 16 bytes end where the start sector
        // lies; a start of 600 gives byte 1,228,800.
        entry.data_at = reader.u32le() * frame::sector_size;
        entry.sectors = reader.u32le();
        if (const int fault = reader.fault()) return frame::failure(fault);
        table.push_back(entry);
    }
    return table;
}

std::optional<HiddenTable> read_image_table(const frame::Input& input, const std::string& input_path,
                                            frame::Diagnostics& diagnostics) {
    if (input.size() < table_end) {
        diagnostics.fail(frame::quoted(input_path),
                         "too short to hold the hidden file table (" + std::to_string(table_end) + " bytes needed)");
        return std::nullopt;
    }
    frame::ByteReader reader(input);
    frame::Result<HiddenTable> table = read_hidden_table(reader);
    if (!table) {
        diagnostics.fail(frame::named(table.failure(), frame::quoted(input_path) + ": hidden file table", "read"));
        return std::nullopt;
    }
    return table.take();
}

}  // namespace hidden
