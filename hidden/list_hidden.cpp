// The hidden file listing: the table extraction goes through, entry by entry.
#include "list_hidden.hpp"

#include "listing.hpp"

namespace hidden {

void list_hidden_table(const HiddenTable& table, const frame::Input& input, frame::Diagnostics& diagnostics) {
    frame::Listing listing(input, diagnostics, "entry\t");
    for (const HiddenEntry& entry : table) {
        const std::string number = std::to_string(entry.number);
        // Every file goes into the one folder ISO.
        listing.entry(number + "\t", "", entry.name, entry.data_at, entry.sectors, "entry " + number);
    }
    listing.finish();
}

}  // namespace hidden
