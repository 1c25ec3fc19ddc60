// Reading the hidden file table.
#include "hidden_table.hpp"

#include "sectors.hpp"

namespace hidden {

HiddenTable read_hidden_table(frame::ByteReader& reader) {
    HiddenTable table{{}, 0};
    if (!reader.holds(table_at, table_end - table_at)) return {{}, frame::error_cut_off};
    for (std::uint32_t i = 0; i < entry_count; ++i) {
        reader.seek(table_at + i * entry_size);
        HiddenEntry entry{i + 1, reader.name(16), 0, 0};
        entry.data_at = reader.u32le() * frame::sector_size;
        entry.sectors = reader.u32le();
        if ((table.fault = reader.fault()) != 0) {
            table.entries.clear();
            return table;
        }
        table.entries.push_back(entry);
    }
    return table;
}

}  // namespace hidden
