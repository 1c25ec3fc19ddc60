// The listing of an extractor.
#include "listing.hpp"

#include "console.hpp"
#include "file_name.hpp"
#include "sectors.hpp"

namespace extract {

// Prints an extractor's entries as tab-separated lines without extracting them, after a first pass
// that learns which names repeat. The caller gives every entry to name(), calls start_lines(),
// then gives the same entries in the same order to entry(). That order matters because listed_
// numbers the second pass to match the numbers namesakes_ gave in the first.
std::string listed_name(std::string_view name) { return frame::escaped_bytes(name, "\\", ""); }

Listing::Listing(const frame::Input& input, std::FILE* out, frame::Diagnostics& diagnostics, std::string place_header)
    : input_(input), out_(out), diagnostics_(diagnostics), place_header_(std::move(place_header)) {}

void Listing::name(const std::string& folder, std::string_view name, const std::string& called) {
    const frame::Namesakes::Span span = namesakes_.add(folder, name);
    // Each later namesake overwrites the text under the first one's number: if entries 0, 3 and 5
    // share a name, 0 and 3 both end up naming 5.
    if (span.last != span.first) replacers_[span.first] = called;
}

void Listing::start_lines() { frame::print(out_, place_header_ + "name\tstart\tsectors\tbytes\taction\n"); }

bool Listing::entry(const std::string& place, const std::string& folder, std::string_view name, std::uint64_t offset,
                    std::uint64_t sectors) {
    // Counted before the name check, so that unsafe entries keep the numbering in step with
    // name().
    const std::uint64_t number = listed_++;
    std::string action;
    if (const char* why = frame::unsafe_file_name(name)) {
        action = std::string("skip: unsafe name (") + why + ")";
    } else if (const frame::Namesakes::Span span = namesakes_.of(number, folder, name); span.last != number) {
        action = "skip: replaced by " + replacers_.at(span.first);
    } else {
        const std::uint64_t missing = missing_bytes(input_.size(), offset, sectors * frame::sector_size);
        action = missing ? "extract: cut off, " + std::to_string(missing) + " bytes as zeros" : "extract";
    }
    frame::print(out_, place + listed_name(name) + "\t" + std::to_string(offset / frame::sector_size) + "\t" +
                           std::to_string(sectors) + "\t" + std::to_string(sectors * frame::sector_size) + "\t" +
                           action + "\n");
    return frame::run_output_error() == 0;
}

void Listing::warn(const Report& report) { diagnostics_.warn(report.what, report.why); }

}  // namespace extract
