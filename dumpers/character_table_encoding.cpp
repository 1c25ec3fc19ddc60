// Encoding a dump's text into a table's bytes that read back as that text.
//
// The decoder (and the game) read bytes by the longest bytes that have an entry; the text
// is encoded by the longest text at each place. The two can disagree: with 41=A, FF=[wait]
// and FF41=[name], "[wait]A" is FF 41, which reads as "[name]". So the bytes are read back,
// and where they read otherwise another choice of entries is searched for.
#include "character_table.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <unordered_set>

#include "diagnostics.hpp"
#include "file_name.hpp"

namespace dumpers {
namespace {

// The UTF-8 character at the start of `text` (or its first byte, when it is not one), for
// a message: U+XXXX and its bytes, quoted.
std::string character_named(std::string_view text) {
    const frame::Utf8Character character = frame::utf8_character(text);
    if (character.length == 0) return "the byte " + frame::quoted(text.substr(0, 1)) + ", which is not UTF-8";
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(character.point));
    return std::string(number) + " " + frame::quoted(text.substr(0, character.length));
}

// The first characters of `text`, quoted for a message; "..." after them when there are more.
std::string excerpt(std::string_view text) {
    constexpr std::size_t most = 40;
    if (text.size() <= most) return frame::quoted(text);
    return frame::quoted(frame::utf8_prefix(text, most)) + "...";
}

// The number, from 1, of the character that starts at byte `at` of UTF-8 `text`.
std::size_t character_number(std::string_view text, std::size_t at) {
    std::size_t number = 1;
    for (std::size_t i = 0; i < at; ++i) number += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return number;
}

// What a typed text must read back as: its texts as typed (a CR LF as LF), and each
// escape as its byte alone reads. Where each piece of the typed text starts in it.
struct Expected {
    std::string text;
    std::vector<std::pair<std::size_t, std::size_t>> marks = {{0, 0}};  // (typed, expected), in order

    // Where a place of the typed text that starts an entry's text or an escape is.
    std::size_t at(std::size_t typed) const {
        const auto after = std::upper_bound(marks.begin(), marks.end(), std::make_pair(typed, SIZE_MAX));
        return after[-1].second + (typed - after[-1].first);
    }
};

}  // namespace

// The decoder's reading of bytes as they are chosen, compared with the expected text as it
// goes: `pending` holds the bytes that may still be the start of a longer entry, `read` how
// much of the expected text the bytes before them have matched.
class ReadBack {
public:
    ReadBack(const CharacterTable& table, const std::string& expected) : table_(table), expected_(expected) {}

    // Adds `bytes`; false when what they make the decoder write is not what is expected.
    bool add(std::string& pending, std::size_t& read, std::string_view bytes) const {
        for (const char byte : bytes) {
            pending += byte;
            while (!pending.empty() && !starts_entry(pending)) {
                if (!take_front(pending, read)) return false;
            }
        }
        return true;
    }

    // The string ends: whether what is pending, and so the whole, reads as expected.
    bool finish(std::string pending, std::size_t read) const {
        while (!pending.empty()) {
            if (!take_front(pending, read)) return false;
        }
        return read == expected_.size();
    }

private:
    // Whether an entry's bytes start with `bytes` (or are them).
    bool starts_entry(std::string_view bytes) const {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        return table_.by_bytes_.extends(data, bytes.size()) ||
               table_.by_bytes_.longest(data, bytes.size()).length == bytes.size();
    }

    // What the decoder writes for the front of `pending`, which no later byte can change.
    bool take_front(std::string& pending, std::size_t& read) const {
        const ByteTrie::Match match = table_.by_bytes_.longest(pending);
        const std::size_t length = match.length == 0 ? 1 : match.length;
        const bool after_open = read > 0 && expected_[read - 1] == '<';
        const std::string_view text = match.length == 0 ? std::string_view() : table_.entry_text(match.value);
        if (match.length == 0 || (after_open && text[0] == '$')) {
            for (std::size_t i = 0; i < length; ++i) {
                if (!written(escape_of(static_cast<unsigned char>(pending[i])), read)) return false;
            }
        } else if (!written(text, read)) {
            return false;
        }
        pending.erase(0, length);
        return true;
    }

    bool written(std::string_view text, std::size_t& read) const {
        if (expected_.compare(read, text.size(), text) != 0) return false;
        read += text.size();
        return true;
    }

    const CharacterTable& table_;
    const std::string& expected_;
};

std::string CharacterTable::byte_alone(unsigned char byte, bool after_open) const {
    const char bytes[1] = {static_cast<char>(byte)};
    const ByteTrie::Match match = by_bytes_.longest(std::string_view(bytes, 1));
    if (match.length == 0) return escape_of(byte);
    const std::string_view text = entry_text(match.value);
    return after_open && text[0] == '$' ? escape_of(byte) : std::string(text);
}

CharacterTable::Encoded CharacterTable::longest_texts(std::string_view text, std::vector<std::size_t>& starts) const {
    Encoded encoded;
    std::size_t escape = text.find(byte_escape);
    for (std::size_t at = 0; at < text.size();) {
        if (at == escape) {
            const std::optional<unsigned char> byte = escaped_byte(text.substr(at));
            if (!byte) {
                encoded.stop = at;
                encoded.why = "\"<$\" is not followed by two hex digits and \">\"";
                return encoded;
            }
            if (*byte == 0) {
                encoded.stop = at;
                encoded.why =
                    "holds \"" + std::string(text.substr(at, escape_size)) + "\", a 0 byte, where the string would end";
                return encoded;
            }
            starts.push_back(at);
            encoded.bytes += static_cast<char>(*byte);
            at += escape_size;
            escape = text.find(byte_escape, at);
            continue;
        }
        if (line_end_at(text, at)) {
            ++at;
            continue;
        }
        // A text never runs into an escape: its "<" is the escape's.
        const std::size_t limit = escape == std::string_view::npos ? text.size() : escape;
        const ByteTrie::Match match = by_text_.longest(text.substr(at, limit - at));
        if (match.length == 0) {
            encoded.stop = at;
            encoded.why = "holds " + character_named(text.substr(at)) + ", which " + source_ + " cannot encode";
            encoded.no_entry = true;
            return encoded;
        }
        starts.push_back(at);
        encoded.bytes += entry_bytes(match.value);
        at += match.length;
    }
    return encoded;
}

// What may be written at each place of a text: the byte of an escape, nothing for the CR
// of a CR LF, else each entry whose text is there (never running into an escape), shortest
// first; each with the place after it.
class EntryChoices {
public:
    using Choice = std::pair<std::string_view, std::size_t>;

    EntryChoices(const CharacterTable& table, std::string_view text) : table_(table), text_(text) {
        for (std::size_t at = text.find(byte_escape); at != std::string_view::npos;
             at = text.find(byte_escape, at + 1)) {
            escapes_.push_back(at);
        }
    }

    // The choices at `at`, until the next call.
    const std::vector<Choice>& at(std::size_t at) {
        static const std::string every_byte = [] {
            std::string bytes(256, '\0');
            for (std::size_t byte = 0; byte < bytes.size(); ++byte) bytes[byte] = static_cast<char>(byte);
            return bytes;
        }();
        choices_.clear();
        const auto next_escape = std::lower_bound(escapes_.begin(), escapes_.end(), at);
        if (next_escape != escapes_.end() && *next_escape == at) {
            const std::optional<unsigned char> byte = escaped_byte(text_.substr(at));
            if (byte && *byte != 0)
                choices_.emplace_back(std::string_view(every_byte).substr(*byte, 1), at + escape_size);
        } else if (table_.line_end_at(text_, at)) {
            choices_.emplace_back(std::string_view(), at + 1);
        } else {
            const std::size_t limit = next_escape == escapes_.end() ? text_.size() : *next_escape;
            table_.by_text_.each_prefix(text_.substr(at, limit - at), [&](ByteTrie::Match match) {
                choices_.emplace_back(table_.entry_bytes(match.value), at + match.length);
            });
        }
        return choices_;
    }

private:
    const CharacterTable& table_;
    std::string_view text_;
    std::vector<std::size_t> escapes_;  // where each "<$" starts
    std::vector<Choice> choices_;
};

namespace {

// The places of a text of `size` bytes that some choice of entries reaches from the start
// and that reach the end: the search keeps to them, and a text that no choice encodes
// costs no search at all. None when none reaches the end, or when the table offers more
// than a few texts at each place on average, which is not searched: finding the places
// alone would cost as many readings of the text.
std::optional<std::vector<bool>> places_to_end(EntryChoices& choices, std::size_t size) {
    const std::size_t most_choices = 16 * size + 4096;
    std::size_t choices_found = 0;
    std::vector<bool> reached(size + 1), ends(size + 1);
    reached[0] = true;
    for (std::size_t at = 0; at < size; ++at) {
        if (!reached[at]) continue;
        const std::vector<EntryChoices::Choice>& here = choices.at(at);
        if ((choices_found += here.size()) > most_choices) return std::nullopt;
        for (const auto& choice : here) reached[choice.second] = true;
    }
    if (!reached[size]) return std::nullopt;
    ends[size] = true;
    for (std::size_t at = size; at-- > 0;) {
        if (!reached[at]) continue;
        for (const auto& choice : choices.at(at)) ends[at] = ends[at] || ends[choice.second];
    }
    return ends;
}

// A state of the search: the place in the text, how much of the expected text is read,
// and the bytes pending, which decide all that can follow.
struct SearchState {
    std::size_t at, read;
    std::string pending;
    std::string_view bytes;  // chosen last
    std::size_t parent;
};

struct StateKey {
    std::size_t at, read;
    std::string pending;
    bool operator==(const StateKey& other) const {
        return at == other.at && read == other.read && pending == other.pending;
    }
};

struct StateHash {
    std::size_t operator()(const StateKey& key) const {
        return std::hash<std::string>()(key.pending) ^ (key.at * 0x9E3779B97F4A7C15u) ^
               (key.read * 0xC2B2AE3D27D4EB4Fu);
    }
};

// The bytes chosen on the way from the first state to `index`.
std::string bytes_to(const std::vector<SearchState>& states, std::size_t index) {
    std::vector<std::string_view> path;
    for (std::size_t i = index; i != 0; i = states[i].parent) path.push_back(states[i].bytes);
    std::string bytes;
    for (auto step = path.rbegin(); step != path.rend(); ++step) bytes += *step;
    return bytes;
}

}  // namespace

// A depth-first search over the choices, the longest text first, never visiting a state
// twice. The choices tried are bounded by the text's length, and in all (not the states
// alone: a table may offer hundreds of texts at each place), so that a hostile table and
// text cost no more than a few readings of the text each, and a fraction of a second at
// most. So are the bytes pending that the tries copy: an entry of thousands of bytes would
// keep them all pending in every state, and the states would take gigabytes.
std::optional<std::string> CharacterTable::other_entries(std::string_view text, const std::string& expected) const {
    EntryChoices choices(*this, text);
    const std::optional<std::vector<bool>> ends = places_to_end(choices, text.size());
    if (!ends) return std::nullopt;
    const ReadBack read_back(*this, expected);
    const std::size_t most_tries = std::min<std::size_t>(8 * text.size() + 4096, 1 << 18);
    const std::size_t most_pending_copied = 64 * most_tries;
    std::size_t tries = 0, pending_copied = 0;
    std::vector<SearchState> states = {{0, 0, {}, {}, 0}};
    std::unordered_set<StateKey, StateHash> seen = {{0, 0, {}}};
    std::vector<std::size_t> stack = {0};
    while (!stack.empty()) {
        const std::size_t index = stack.back();
        stack.pop_back();
        const std::size_t at = states[index].at;
        if (at == text.size()) {
            if (!read_back.finish(states[index].pending, states[index].read)) continue;
            return bytes_to(states, index);
        }
        // Shortest first onto the stack, so that the longest is tried first.
        for (const auto& [bytes, after] : choices.at(at)) {
            if (!(*ends)[after]) continue;
            if (++tries > most_tries || (pending_copied += states[index].pending.size()) > most_pending_copied) {
                return std::nullopt;
            }
            std::string pending = states[index].pending;
            std::size_t read = states[index].read;
            if (!read_back.add(pending, read, bytes) || !seen.insert({after, read, pending}).second) continue;
            states.push_back({after, read, std::move(pending), bytes, index});
            stack.push_back(states.size() - 1);
        }
    }
    return std::nullopt;
}

CharacterTable::Labelled CharacterTable::with_labelled_breaks(std::string_view typed) const {
    Labelled labelled;
    const auto put = [&](std::string_view text, std::size_t typed_at) {
        labelled.text += text;
        labelled.typed_at.insert(labelled.typed_at.end(), text.size(), typed_at);
    };
    const auto is_entry_text = [this](std::string_view text) { return by_text_.longest(text).length == text.size(); };
    const auto line_end = [&typed](std::size_t at) -> std::size_t {
        if (at < typed.size() && typed[at] == '\n') return 1;
        return crlf_at(typed, at) ? 2 : 0;
    };
    const bool line_end_is_entry = is_entry_text("\n");
    for (std::size_t at = 0; at < typed.size();) {
        if (typed.compare(at, byte_escape.size(), byte_escape) == 0) {  // no label holds "<$"
            put(byte_escape, at);
            at += byte_escape.size();
            continue;
        }
        const ByteTrie::Match label = labels_.longest(typed.substr(at));  // the longest that starts here
        if (label.length != 0) {
            const std::string_view text = entry_text(label.value), name = text.substr(0, text.size() - 1);
            const std::size_t end = line_end(at + name.size());
            if (end != 0 || !is_entry_text(name)) {
                put(text, at);
                at += name.size() + end;
                continue;
            }
        }
        if (const std::size_t end = line_end(at); end != 0 && !line_end_is_entry && !labelled_breaks_.empty()) {
            put(entry_text(labelled_breaks_.front()), at);
            at += end;
            continue;
        }
        put(typed.substr(at, 1), at);
        ++at;
    }
    labelled.typed_at.push_back(typed.size());
    return labelled;
}

CharacterTable::Encoded CharacterTable::bytes_of(std::string_view typed) const {
    if (labelled_breaks_.empty()) return encode(typed);
    const Labelled labelled = with_labelled_breaks(typed);
    Encoded encoded = encode(labelled.text);
    if (encoded.stop) encoded.stop = labelled.typed_at[*encoded.stop];
    return encoded;
}

std::size_t CharacterTable::unencodable(std::string_view typed, std::size_t most,
                                        std::vector<Unencodable>& found) const {
    if (labelled_breaks_.empty()) return unencodable_labelled(typed, nullptr, most, found);
    const Labelled labelled = with_labelled_breaks(typed);
    return unencodable_labelled(labelled.text, &labelled.typed_at, most, found);
}

// The fewest characters that, passed over, leave a text that encodes: over the places of
// the text in order, the least count of characters passed over to reach each one (an entry,
// an escape or the CR of a CR LF costs none, passing over a character one), and how.
std::size_t CharacterTable::unencodable_labelled(std::string_view text, const std::vector<std::size_t>* typed_at,
                                                 std::size_t most, std::vector<Unencodable>& found) const {
    constexpr std::size_t unreached = SIZE_MAX;
    struct Step {
        std::size_t passed_over = unreached, from = 0;
        bool over = false;  // the step from `from` passed over a character
    };
    std::vector<Step> steps(text.size() + 1);
    steps[0].passed_over = 0;
    const auto reach = [&](std::size_t from, std::size_t to, bool over) {
        const std::size_t count = steps[from].passed_over + over;
        if (count < steps[to].passed_over) steps[to] = {count, from, over};
    };
    std::size_t escape = text.find(byte_escape);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (escape != std::string_view::npos && escape < at) escape = text.find(byte_escape, at);
        if (steps[at].passed_over == unreached) continue;
        reach(at, at + std::max<std::size_t>(frame::utf8_character(text.substr(at)).length, 1), true);
        if (at == escape) {
            const std::optional<unsigned char> byte = escaped_byte(text.substr(at));
            // One that is not (refused as such) is not the table's to encode.
            reach(at, at + (byte && *byte != 0 ? escape_size : byte_escape.size()), false);
        } else if (line_end_at(text, at)) {
            reach(at, at + 1, false);
        } else {
            const std::size_t limit = escape == std::string_view::npos ? text.size() : escape;
            by_text_.each_prefix(text.substr(at, limit - at),
                                 [&](ByteTrie::Match match) { reach(at, at + match.length, false); });
        }
    }
    std::vector<std::size_t> over;
    for (std::size_t at = text.size(); at != 0; at = steps[at].from) {
        if (steps[at].over) over.push_back(steps[at].from);
    }
    for (auto at = over.rbegin(); at != over.rend() && found.size() < most; ++at) {
        found.push_back({typed_at ? (*typed_at)[*at] : *at,
                         "holds " + character_named(text.substr(*at)) + ", which " + source_ + " cannot encode"});
    }
    return over.size();
}

CharacterTable::Encoded CharacterTable::encode(std::string_view text) const {
    std::vector<std::size_t> starts;
    Encoded longest = longest_texts(text, starts);
    // What the text must read back as; none where an escape is not one, where the longest
    // texts have stopped already.
    std::optional<Expected> expected{Expected{}};
    for (std::size_t at = 0; at < text.size() && expected;) {
        if (text.substr(at, byte_escape.size()) == byte_escape) {
            const std::optional<unsigned char> byte = escaped_byte(text.substr(at));
            if (!byte || *byte == 0) {
                expected.reset();
                break;
            }
            expected->marks.emplace_back(at, expected->text.size());
            const std::string& before = expected->text;
            expected->text += byte_alone(*byte, !before.empty() && before.back() == '<');
            at += escape_size;
            expected->marks.emplace_back(at, expected->text.size());
        } else if (line_end_at(text, at)) {
            expected->marks.emplace_back(++at, expected->text.size());
        } else {
            expected->text += text[at++];
        }
    }
    if (!expected) return longest;
    std::string read;
    if (!longest.stop && (read = text_of(longest.bytes)) == expected->text) return longest;
    if (std::optional<std::string> bytes = other_entries(text, expected->text)) {
        Encoded other;
        other.bytes = std::move(*bytes);
        return other;
    }
    if (longest.stop) return longest;
    // Where the reading first differs, from the start of the entry or escape written there.
    std::size_t differs = 0;
    while (differs < read.size() && differs < expected->text.size() && read[differs] == expected->text[differs]) {
        ++differs;
    }
    std::size_t from = starts.empty() ? 0 : starts.front();
    for (const std::size_t start : starts) {
        if (expected->at(start) > differs) break;
        from = start;
    }
    Encoded refused;
    refused.stop = from;
    refused.why = excerpt(text) + " cannot be written so that it reads back: at character " +
                  std::to_string(character_number(text, from)) + ", " + excerpt(text.substr(from)) + " would read as " +
                  excerpt(std::string_view(read).substr(expected->at(from)));
    return refused;
}

}  // namespace dumpers
