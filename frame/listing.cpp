// The listing of an extractor.
#include "listing.hpp"

#include "console.hpp"
#include "file_name.hpp"
#include "sectors.hpp"

namespace frame {

std::string listed_name(std::string_view name) { return escaped_bytes(name, "\\", ""); }

Listing::Listing(const Input& input, Diagnostics& diagnostics, std::string place_header)
    : input_(input), diagnostics_(diagnostics), place_header_(std::move(place_header)) {}

namespace {

// What one name replaces another within: a folder, and names alike on this system.
std::string name_key(const std::string& folder, std::string_view name) { return folder + '/' + file_name_key(name); }

}  // namespace

void Listing::name(const std::string& folder, std::string_view name, const std::string& called) {
    const std::uint64_t number = named_++;
    has_namesake_.push_back(false);
    if (unsafe_file_name(name)) return;
    const auto [last, first] = last_of_name_.emplace(name_key(folder, name), number);
    if (first) return;
    has_namesake_[last->second] = has_namesake_[number] = true;
    // Only the last entry of a name is ever named as the one that replaces the others.
    replacers_.erase(last->second);
    last->second = number;
    replacers_.emplace(number, called);
}

const std::string* Listing::replaced_by(std::uint64_t number, const std::string& folder, std::string_view name) const {
    // An input changed between the passes may show an entry the first did not name.
    if (number >= has_namesake_.size() || !has_namesake_[number]) return nullptr;
    const auto last = last_of_name_.find(name_key(folder, name));
    if (last == last_of_name_.end() || last->second == number) return nullptr;
    const auto replacer = replacers_.find(last->second);
    return replacer == replacers_.end() ? nullptr : &replacer->second;
}

void Listing::start_lines() { print(stdout, place_header_ + "name\tstart\tsectors\tbytes\taction\n"); }

bool Listing::entry(const std::string& place, const std::string& folder, std::string_view name, std::uint64_t offset,
                    std::uint64_t sectors) {
    const std::uint64_t number = listed_++;
    std::string action;
    if (const char* why = unsafe_file_name(name)) {
        action = std::string("skip: unsafe name (") + why + ")";
    } else if (const std::string* replacer = replaced_by(number, folder, name)) {
        action = "skip: replaced by " + *replacer;
    } else {
        const std::uint64_t missing = missing_bytes(input_.size(), offset, sectors * sector_size);
        action = missing ? "extract: cut off, " + std::to_string(missing) + " bytes as zeros" : "extract";
    }
    print(stdout, place + listed_name(name) + "\t" + std::to_string(offset / sector_size) + "\t" +
                      std::to_string(sectors) + "\t" + std::to_string(sectors * sector_size) + "\t" + action + "\n");
    return standard_output_error() == 0;
}

void Listing::warn(const Report& report) { diagnostics_.warn(report.what, report.why); }

}  // namespace frame
