// Reading the hidden file table.
#include "hidden_table.hpp"

#include "sectors.hpp"

namespace hidden {

frame::Result<HiddenTable> read_hidden_table(frame::ByteReader& reader) {
    HiddenTable table;
    if (!reader.holds(table_at, table_end - table_at)) return frame::failure(frame::error_cut_off);
    for (std::uint32_t i = 0; i < entry_count; ++i) {
        reader.seek(table_at + i * entry_size);
        HiddenEntry entry{i + 1, reader.name(16), 0, 0};
        entry.data_at = reader.u32le() * frame::sector_size;
        entry.sectors = reader.u32le();
        if (const int fault = reader.fault()) return frame::failure(fault);
        table.push_back(entry);
    }
    return table;
}

}  // namespace hidden
