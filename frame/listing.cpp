// The listing of an extractor.
#include "listing.hpp"

#include <map>

#include "console.hpp"
#include "file_name.hpp"
#include "sectors.hpp"

namespace frame {
namespace {

// The length of the UTF-8 character that `lead` begins, or 0 for a byte that begins none.
std::size_t utf8_length(unsigned char lead) {
    return lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

}  // namespace

std::string listed_name(std::string_view name) {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            text += name[i++];
            continue;
        }
        // A printable character beyond ASCII: valid UTF-8, and not one of C1 (U+0080 to
        // U+009F, written C2 80 to C2 9F).
        const std::size_t length = utf8_length(byte);
        if (length != 0 && name.size() - i >= length && is_utf8(name.substr(i, length)) &&
            !(byte == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0)) {
            text += name.substr(i, length);
            i += length;
            continue;
        }
        text += "\\x";
        text += hex[byte >> 4];
        text += hex[byte & 15];
        ++i;
    }
    return text;
}

Listing::Listing(const Input& input, Diagnostics& diagnostics, std::string place_header)
    : input_(input), diagnostics_(diagnostics), place_header_(std::move(place_header)) {}

void Listing::entry(std::string place, std::string folder, std::string name, std::uint64_t offset,
                    std::uint64_t sectors, std::string called) {
    entries_.push_back({std::move(place), std::move(folder), std::move(name), std::move(called), offset, sectors});
}

void Listing::warn(Report report) { faults_.emplace_back(entries_.size(), std::move(report)); }

void Listing::finish() {
    // Which later entry replaces each one, found from the end: the last entry that may be
    // written under a name is the one whose file stays.
    std::vector<std::string> actions(entries_.size());
    std::map<std::string, std::size_t> last_of_name;
    for (std::size_t i = entries_.size(); i-- > 0;) {
        const Entry& entry = entries_[i];
        if (const char* why = unsafe_file_name(entry.name)) {
            actions[i] = std::string("skip: unsafe name (") + why + ")";
            continue;
        }
        const auto [later, first] = last_of_name.emplace(entry.folder + '/' + file_name_key(entry.name), i);
        if (!first) {
            actions[i] = "skip: replaced by " + entries_[later->second].called;
            continue;
        }
        const std::uint64_t length = entry.sectors * sector_size;
        const std::uint64_t missing = missing_bytes(input_.size(), entry.offset, length);
        actions[i] = missing ? "extract: cut off, " + std::to_string(missing) + " bytes as zeros" : "extract";
    }
    print(stdout, place_header_ + "name\tstart\tsectors\tbytes\taction\n");
    auto fault = faults_.begin();
    for (std::size_t i = 0; i <= entries_.size(); ++i) {
        for (; fault != faults_.end() && fault->first == i; ++fault) {
            diagnostics_.warn(fault->second.what, fault->second.why);
        }
        if (i == entries_.size()) break;
        const Entry& entry = entries_[i];
        print(stdout, entry.place + listed_name(entry.name) + "\t" + std::to_string(entry.offset / sector_size) + "\t" +
                          std::to_string(entry.sectors) + "\t" + std::to_string(entry.sectors * sector_size) + "\t" +
                          actions[i] + "\n");
    }
}

}  // namespace frame
