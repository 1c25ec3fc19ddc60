// Reading the hidden file table.
#include "hidden_table.hpp"

#include "sector_copy.hpp"

namespace hidden {

std::vector<HiddenEntry> read_hidden_table(frame::ByteReader& reader) {
    std::vector<HiddenEntry> entries;
    if (!reader.holds(table_at, table_end - table_at)) return entries;
    for (std::uint32_t i = 0; i < entry_count; ++i) {
        reader.seek(table_at + i * entry_size);
        HiddenEntry entry{i + 1, reader.name(16), 0, 0};
        entry.data_at = reader.u32le() * frame::sector_size;
        entry.sectors = reader.u32le();
        entries.push_back(entry);
    }
    return entries;
}

}  // namespace hidden
