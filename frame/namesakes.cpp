// The namesake rule.
#include "namesakes.hpp"

#include "file_name.hpp"

namespace frame {

std::string Namesakes::key(std::string_view folder, std::string_view name) {
    return std::string(folder) + '/' + file_name_key(name);
}

Namesakes::Span Namesakes::add(std::string_view folder, std::string_view name) {
    const std::uint64_t number = added_++;
    // An unsafe name still uses up a number, so the numbers stay in step with the walk.
    shared_.push_back(false);
    if (unsafe_file_name(name)) return {number, number};
    const auto [span, first] = spans_.emplace(key(folder, name), Span{number, number});
    if (first) return span->second;
    // With one name at 2, 5 and 9, adding 5 marks 2 and 5, and adding 9 marks 9 and makes the span
    // {2, 9}.
    shared_[span->second.first] = shared_[number] = true;
    span->second.last = number;
    return span->second;
}

// The last entry is final only once all entries are added; asked earlier, this gives the last one
// so far.
Namesakes::Span Namesakes::of(std::uint64_t number, std::string_view folder, std::string_view name) const {
    if (number >= shared_.size() || !shared_[number]) return {number, number};
    const auto span = spans_.find(key(folder, name));
    // An input changed since it was named may give the entry another name.
    if (span == spans_.end() || number < span->second.first || number > span->second.last) return {number, number};
    return span->second;
}

}  // namespace frame
