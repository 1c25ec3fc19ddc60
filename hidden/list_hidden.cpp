// The hidden file listing: the table extraction goes through, entry by entry.
#include "list_hidden.hpp"

#include "listing.hpp"

namespace hidden {

void list_hidden_table(const HiddenTable& table, const frame::Input& input, std::FILE* out,
                       frame::Diagnostics& diagnostics) {
    extract::Listing listing(input, out, diagnostics, "entry\t");
    // Every file goes into the one folder ISO.
    for (const HiddenEntry& entry : table) listing.name("", entry.name, "entry " + std::to_string(entry.number));
    listing.start_lines();
    for (const HiddenEntry& entry : table) {
        if (!listing.entry(std::to_string(entry.number) + "\t", "", entry.name, entry.data_at, entry.sectors)) break;
    }
}

}  // namespace hidden
