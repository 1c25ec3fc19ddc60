// Decoding a script's bytes into a table's text.
#include "character_table.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace dumpers {
namespace {

const char hex_digits[] = "0123456789ABCDEF";

// Whether a byte is one of an escape's "<$": never in a run copied as it is.
bool special(unsigned char byte) { return byte == '<' || byte == '$'; }

}  // namespace

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<unsigned char> escaped_byte(std::string_view text) {
    if (text.size() < escape_size || text.substr(0, byte_escape.size()) != byte_escape || text[4] != '>') {
        return std::nullopt;
    }
    const int high = hex_digit(text[2]), low = hex_digit(text[3]);
    if (high < 0 || low < 0) return std::nullopt;
    return static_cast<unsigned char>(high * 16 + low);
}

std::string escape_of(unsigned char byte) { return {'<', '$', hex_digits[byte >> 4], hex_digits[byte & 15], '>'}; }

CharacterTable::CharacterTable(std::vector<TableEntry> entries, std::string source) : source_(std::move(source)) {
    const std::uint32_t count = store(entries);
    std::vector<TableEntry>().swap(entries);
    make_tries(count);
    make_shortcuts();
    find_identity_bytes(count);
}

std::uint32_t CharacterTable::store(const std::vector<TableEntry>& entries) {
    // The entries' bytes and texts, each stored once, in one piece for each: what the table
    // keeps of the entries, which are let go before the tries and shortcuts are made.
    std::size_t text_size = text_padding, byte_size = 0;
    for (const TableEntry& entry : entries) text_size += entry.text.size(), byte_size += entry.bytes.size();
    texts_.reserve(text_size);
    bytes_.reserve(byte_size);
    refs_.reserve(entries.size());
    byte_starts_.reserve(entries.size() + 1);
    for (const TableEntry& entry : entries) {
        if (entry.end) end_tokens_.push_back(entry.bytes);
        refs_.push_back({static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(entry.text.size())});
        texts_ += entry.text;
        byte_starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
        bytes_ += entry.bytes;
    }
    byte_starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    texts_.append(text_padding, '\0');
    return static_cast<std::uint32_t>(entries.size());
}

void CharacterTable::make_tries(std::uint32_t count) {
    std::vector<std::pair<std::string_view, std::uint32_t>> keys;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!entry_text(i).empty()) keys.emplace_back(entry_bytes(i), i);
    }
    by_bytes_ = ByteTrie(std::move(keys));
    keys.clear();
    // Bytes that hold a 0 would end the string early: never written by encoding. A text of
    // several lines is written as the first of them (entries are in line order).
    const auto writable = [this](std::uint32_t i) {
        return !entry_text(i).empty() && entry_bytes(i).find('\0') == std::string_view::npos;
    };
    std::vector<bool> later_line(count);
    {
        std::vector<std::uint32_t> by_text;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (writable(i)) by_text.push_back(i);
        }
        std::stable_sort(by_text.begin(), by_text.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return bytewise_less(entry_text(a), entry_text(b)); });
        for (std::size_t k = 1; k < by_text.size(); ++k) {
            if (entry_text(by_text[k]) == entry_text(by_text[k - 1])) later_line[by_text[k]] = true;
        }
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        if (!writable(i) || later_line[i]) continue;
        const std::string_view text = entry_text(i), entry = entry_bytes(i);
        keys.emplace_back(text, i);
        carriage_return_entry_ = carriage_return_entry_ || text == "\r";
        if (text.size() > 1 && text.back() == '\n') labelled_breaks_.push_back(i);
        const std::uint64_t per_byte = (entry.size() + text.size() - 1) / text.size();
        bytes_per_text_byte_ = std::max(bytes_per_text_byte_, per_byte);
    }
    by_text_ = ByteTrie(std::move(keys));
    keys.clear();
    for (const std::uint32_t entry : labelled_breaks_) {
        keys.emplace_back(entry_text(entry).substr(0, entry_text(entry).size() - 1), entry);
    }
    labels_ = ByteTrie(std::move(keys));
}

void CharacterTable::make_shortcuts() {
    pairs_.reset(static_cast<Shortcut*>(std::calloc(pair_count, sizeof(Shortcut))));
    if (!pairs_) throw std::bad_alloc();
    bool starts_entry[256];  // else no pair it leads starts one, and its pairs are left unread
    for (std::size_t pair = 0; pair < pair_count; ++pair) {
        const unsigned char two[2] = {static_cast<unsigned char>(pair >> 8), static_cast<unsigned char>(pair)};
        if (pair % 256 == 0) starts_entry[two[0]] = by_bytes_.longest(two, 1).length != 0 || by_bytes_.extends(two, 1);
        if (!starts_entry[two[0]]) continue;
        const ByteTrie::Match match = by_bytes_.longest(two, 2);
        if (match.length == 0 || by_bytes_.extends(two, 2)) continue;
        const std::string_view text = entry_text(match.value);
        if (text == entry_bytes(match.value) && !special(two[0]) && !special(two[1])) {
            identity_pairs_[pair / 64] |= std::uint64_t{1} << pair % 64;
        }
        if (text.size() > sizeof(Shortcut::text) || text[0] == '$' || text.back() == '<') continue;
        Shortcut& shortcut = pairs_[pair];
        std::memcpy(shortcut.text, text.data(), text.size());
        shortcut.size = static_cast<std::uint8_t>(text.size());
        shortcut.length = static_cast<std::uint8_t>(match.length);
    }
    // A pair whose bytes both stand alone takes both texts, where they fit: each byte's
    // entry is its own whatever follows it, so that the two are one step.
    Shortcut alone[256] = {};  // each byte's shortcut alone, as it was before the pairs took two
    for (std::size_t first = 0; first < 256; ++first) {
        bool stands = starts_entry[first];
        for (std::size_t second = 0; stands && second < 256; ++second) stands = pairs_[first << 8 | second].length == 1;
        stands_alone_[first] = stands;
        if (stands) alone[first] = pairs_[first << 8];
    }
    for (std::size_t pair = 0; pair < pair_count; ++pair) {
        Shortcut& both = pairs_[pair];
        const Shortcut& second = alone[pair & 255];
        const bool takes_both =
            stands_alone_[pair >> 8] && stands_alone_[pair & 255] && both.size + second.size <= sizeof(Shortcut::text);
        if (!takes_both) continue;
        std::memcpy(both.text + both.size, second.text, second.size);
        both.size = static_cast<std::uint8_t>(both.size + second.size);
        both.length = 2;
    }
}

void CharacterTable::find_identity_bytes(std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string_view entry = entry_bytes(i);
        const auto byte = static_cast<unsigned char>(entry[0]);
        if (entry.size() == 1 && entry_text(i) == entry && !special(byte)) identity_alone_[byte] = true;
    }
    for (std::size_t first = 0; first < 256; ++first) {
        bool with_any = identity_alone_[first];
        for (std::size_t second = 0; with_any && second < 256; ++second) {
            with_any = !identity_alone_[second] ||
                       (in_identity_pairs(first << 8 | second) && in_identity_pairs(second << 8 | first));
        }
        identity_with_any_[first] = with_any;
    }
}

std::vector<TableEntry> CharacterTable::entries() const {
    std::vector<TableEntry> entries;
    entries.reserve(refs_.size());
    for (std::uint32_t i = 0; i < refs_.size(); ++i) entries.push_back({std::string(entry_bytes(i)), entry_text(i), 0});
    return entries;
}

// Every two bytes from `at` up to the run's end are a pair in identity_pairs_, so each
// entry the decoder would take there is one or two bytes standing for themselves: the
// text is the bytes, however they fall into entries. Where the run stops, the last entry
// may reach one byte past it, so the run ends at the last place no entry crosses: after a
// pair whose longest entry is its first byte alone, or at the end of the string.
std::size_t CharacterTable::identity_run(const unsigned char* data, std::size_t at, std::size_t size, bool last) const {
    // Eight bytes a step while all of them are such bytes: one branch for eight look-ups.
    constexpr std::size_t step = 8;
    std::size_t with_any = at;
    for (; size - with_any >= step; with_any += step) {
        bool all = true;
        for (std::size_t i = 0; i < step; ++i) all &= identity_with_any_[data[with_any + i]];
        if (!all) break;
    }
    while (with_any < size && identity_with_any_[data[with_any]]) ++with_any;
    std::size_t end = with_any > at ? with_any - 1 : at;
    while (end + 1 < size && in_identity_pairs(std::size_t{data[end]} << 8 | data[end + 1])) ++end;
    if (last && end + 1 == size && identity_alone_[data[end]]) return size;
    while (end > at && !first_alone(std::size_t{data[end - 1]} << 8 | data[end])) --end;
    return end;
}

std::string CharacterTable::text_of(std::string_view bytes) const {
    StringSink text;
    TableDecoder decoder(*this);
    decoder.write_last(bytes, text);
    return std::move(text.text);
}

TableDecoder::TableDecoder(const CharacterTable& table) : table_(table), look_ahead_(table.by_bytes_.longest_key()) {}

void TableDecoder::write(std::string_view bytes, ByteSink& out) {
    if (!held_.empty()) {
        // The bytes held back, with enough of the new ones to match any entry that starts
        // among them.
        joined_.assign(held_);
        joined_.append(bytes.substr(0, look_ahead_));
        const std::size_t done = decode(joined_, false, out);
        if (done < held_.size()) {  // all of `bytes` is in joined_, and still too little
            held_.assign(joined_, done, std::string::npos);
            flush(out);
            return;
        }
        bytes.remove_prefix(done - held_.size());
        held_.clear();
    }
    const std::size_t done = decode(bytes, false, out);
    held_.assign(bytes.substr(done));
    flush(out);
}

void TableDecoder::write_last(std::string_view bytes, ByteSink& out) {
    if (!held_.empty()) {
        write(bytes, out);
        return finish(out);
    }
    decode(bytes, true, out);
    after_open_ = false;
    flush(out);
}

void TableDecoder::finish(ByteSink& out) {
    decode(held_, true, out);
    held_.clear();
    after_open_ = false;
    flush(out);
}

// Decodes from the front of `bytes` while the longest entry could still be matched whole
// (or to their end when `last`); returns how many bytes were decoded.
std::size_t TableDecoder::decode(std::string_view bytes, bool last, ByteSink& out) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    std::size_t at = 0;
    while (at < size) {
        const std::size_t run = table_.identity_run(data, at, size, last);
        if (run != at) {
            put(bytes.data() + at, run - at, out);
            after_open_ = false;
            at = run;
            continue;
        }
        const std::size_t shortcuts_end = put_shortcuts(data, at, size, out);
        if (shortcuts_end != at) {
            at = shortcuts_end;
            continue;
        }
        if (!last && size - at < look_ahead_) break;
        at = put_longest_entry(data, at, size, out);
    }
    return at;
}

std::size_t TableDecoder::put_shortcuts(const unsigned char* data, std::size_t at, std::size_t size, ByteSink& out) {
    // Kept to locals: the buffer's bytes may alias any member.
    const CharacterTable::Shortcut* const pairs = table_.pairs_.get();
    const auto pair_at = [pairs, data](std::size_t place) { return &pairs[data[place] << 8 | data[place + 1]]; };
    const std::size_t start = at;
    std::size_t used = used_;
    constexpr std::size_t four = 4 * sizeof(CharacterTable::Shortcut);
    while (size - at >= 2) {
        const CharacterTable::Shortcut* const shortcut = pair_at(at);
        if (shortcut->length == 0) break;
        if (used > buffer_size - four) {
            used_ = used;
            flush(out);
            used = 0;
        }
        // Four two-byte steps are looked up together, where each look-up would otherwise
        // wait for the length the one before it found: such a text decodes at the pace of
        // the table's memory, not its delay.
        if (shortcut->length == 2 && size - at >= 8) {
            const CharacterTable::Shortcut *second = pair_at(at + 2), *third = pair_at(at + 4),
                                           *fourth = pair_at(at + 6);
            if ((second->length & third->length & fourth->length) == 2) {  // lengths are 0, 1 or 2
                for (const CharacterTable::Shortcut* each : {shortcut, second, third, fourth}) {
                    std::memcpy(buffer_ + used, each, sizeof *each);
                    used += each->size;
                }
                at += 8;
                continue;
            }
        }
        std::memcpy(buffer_ + used, shortcut, sizeof *shortcut);
        used += shortcut->size;
        at += shortcut->length;
    }
    used_ = used;
    if (at != start) after_open_ = false;
    return at;
}

std::size_t TableDecoder::put_longest_entry(const unsigned char* data, std::size_t at, std::size_t size,
                                            ByteSink& out) {
    const ByteTrie::Match match = table_.by_bytes_.longest(data + at, size - at);
    if (match.length == 0) {
        put_escape(data[at], out);
        return at + 1;
    }
    const CharacterTable::TextRef text = table_.refs_[match.value];
    const char* first = table_.texts_.data() + text.at;
    if (after_open_ && *first == '$') {
        for (std::size_t i = 0; i < match.length; ++i) put_escape(data[at + i], out);
    } else {
        put_text(first, text.size, out);
        after_open_ = first[text.size - 1] == '<';
    }
    return at + match.length;
}

void TableDecoder::put(const char* bytes, std::size_t size, ByteSink& out) {
    if (used_ + size > buffer_size) {
        flush(out);
        if (size > buffer_size) {
            out.write({bytes, size});
            return;
        }
    }
    std::memcpy(buffer_ + used_, bytes, size);
    used_ += size;
}

void TableDecoder::put_text(const char* text, std::size_t size, ByteSink& out) {
    // The table's texts are followed by padding, and so is the buffer: a short text is
    // copied in one piece of a fixed size.
    if (size > CharacterTable::text_padding || used_ + size > buffer_size) return put(text, size, out);
    std::memcpy(buffer_ + used_, text, CharacterTable::text_padding);
    used_ += size;
}

void TableDecoder::put_escape(unsigned char byte, ByteSink& out) {
    put(escape_of(byte).data(), escape_size, out);
    after_open_ = false;
}

void TableDecoder::flush(ByteSink& out) {
    if (used_ > 0) out.write({buffer_, used_});
    used_ = 0;
}

}  // namespace dumpers
