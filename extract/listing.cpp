// The listing of an extractor.
#include "listing.hpp"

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

Listing::Listing(const Input& input, std::FILE* out, Diagnostics& diagnostics, std::string place_header)
    : input_(input), out_(out), diagnostics_(diagnostics), place_header_(std::move(place_header)) {}

void Listing::name(const std::string& folder, std::string_view name, const std::string& called) {
    const Namesakes::Span span = namesakes_.add(folder, name);
    if (span.last != span.first) replacers_[span.first] = called;
}

void Listing::start_lines() { print(out_, place_header_ + "name\tstart\tsectors\tbytes\taction\n"); }

bool Listing::entry(const std::string& place, const std::string& folder, std::string_view name, std::uint64_t offset,
                    std::uint64_t sectors) {
    const std::uint64_t number = listed_++;
    std::string action;
    if (const char* why = unsafe_file_name(name)) {
        action = std::string("skip: unsafe name (") + why + ")";
    } else if (const Namesakes::Span span = namesakes_.of(number, folder, name); span.last != number) {
        action = "skip: replaced by " + replacers_.at(span.first);
    } else {
        const std::uint64_t missing = missing_bytes(input_.size(), offset, sectors * sector_size);
        action = missing ? "extract: cut off, " + std::to_string(missing) + " bytes as zeros" : "extract";
    }
    print(out_, place + listed_name(name) + "\t" + std::to_string(offset / sector_size) + "\t" +
                    std::to_string(sectors) + "\t" + std::to_string(sectors * sector_size) + "\t" + action + "\n");
    return standard_output_error() == 0;
}

void Listing::warn(const Report& report) { diagnostics_.warn(report.what, report.why); }

}  // namespace frame
