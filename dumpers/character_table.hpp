// A character table: the game's byte strings and the texts they stand for, matched longest
// first both ways (the text's choice of entries made otherwise where its bytes would read
// back as another text), for dumps a translator reads and writes in UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_sink.hpp"
#include "byte_trie.hpp"
#include "line_ends.hpp"

namespace dumpers {

// The value of a hex digit, either case, or -1: as a table writes bytes, and the dump's
// "<$XX>".
int hex_digit(char c);

// The dump's escape of a byte, "<$XX>".
constexpr std::string_view byte_escape = "<$";
constexpr std::size_t escape_size = 5;
// The byte of the escape at the start of `text`, or none.
std::optional<unsigned char> escaped_byte(std::string_view text);
// The escape of `byte`, as the decoder writes it: "<$XX>", XX in capitals.
std::string escape_of(unsigned char byte);

struct TableEntry {
    std::string bytes;  // never empty
    // What the bytes stand for: "\n" for a line break; empty for an end token without a
    // label, whose bytes are then shown as bytes with no entry are. Held by the table file's
    // text (or is a literal) until a CharacterTable is made of it, which keeps a copy.
    std::string_view text;
    std::uint64_t line;  // of the table file, from 1
    bool end = false;    // an end token: the game starts a new text box after it
};

class CharacterTable {
public:
    // `entries` as the table file's reader checked them: no bytes twice, no text that holds
    // the dump's markup. A text given twice (as a code page's two byte forms of a character)
    // is encoded by the first entry that gives it. `source` names what the entries are, for
    // messages: the table file, a code page.
    explicit CharacterTable(std::vector<TableEntry> entries, std::string source = "the character table");

    // The entries, in the order given, their texts held by this table; numbered line 0.
    std::vector<TableEntry> entries() const;

    // The text of a script's string: the dump's text between its markers.
    std::string text_of(std::string_view bytes) const;

    // The bytes of a dump's text, by the longest text that matches at each place; "<$XX>"
    // is the byte XX, but for "<$00>", which would end the string; CR LF is read as LF
    // unless an entry's text is a CR (a table file's text holds none; a code page's 0D is
    // one). The bytes must read back (text_of) as the text, a "<$XX>" as the
    // byte XX alone reads: where the longest texts' bytes read otherwise (they join into a
    // longer entry), or the longest text leads to one that cannot be encoded, the text's
    // entries are chosen otherwise, the longest first at each place. `stop` is where the
    // text could not be encoded, with `why`.
    // `no_entry`: the stop is at a character no entry's text holds there (unencodable
    // finds them all).
    //
    // A line break with a label ("*7E=<nl>", shown "<nl>" and a line end) is read from the
    // label with its line end, the label alone (when no entry's text is that label) or a
    // line end alone (when no entry's text is a line end alone: the first such break's).
    struct Encoded {
        std::string bytes;
        std::optional<std::size_t> stop;
        std::string why;
        bool no_entry = false;
    };
    Encoded bytes_of(std::string_view text) const;

    // A character no entry's text holds, where the text can be encoded up to it, and why.
    struct Unencodable {
        std::size_t at;
        std::string why;
    };
    // A typed text with each labelled line break written as its entry's text (the label
    // and "\n"), as bytes_of reads it, and where each of its bytes (and its end) was typed.
    struct Labelled {
        std::string text;
        std::vector<std::size_t> typed_at;
    };
    Labelled with_labelled_breaks(std::string_view typed) const;

    // How many characters of `text` no entry's text holds (each passed over, the rest
    // encoded as far as it can be), the first `most` of them added to `found`.
    std::size_t unencodable(std::string_view text, std::size_t most, std::vector<Unencodable>& found) const;

    // The bytes of each end token, in the order given.
    const std::vector<std::string>& end_tokens() const { return end_tokens_; }

    // What the entries are, as messages name it: "the character table", a code page.
    const std::string& source() const { return source_; }

    // At most how many bytes one byte of a text stands for.
    std::uint64_t bytes_per_text_byte() const { return bytes_per_text_byte_; }

private:
    friend class TableDecoder;
    friend class ReadBack;
    friend class EntryChoices;

    // The constructor's steps. Stores the entries' bytes and texts, each once, in one
    // piece for each; returns how many there are.
    std::uint32_t store(const std::vector<TableEntry>& entries);
    // The tries of the entries by bytes and by text, and of the labels of line breaks.
    void make_tries(std::uint32_t count);
    // The pairs' shortcuts, and the bytes that stand alone.
    void make_shortcuts();
    // The bytes that stand for themselves, alone and beside any other such byte.
    void find_identity_bytes(std::uint32_t count);

    // bytes_of, on a text whose labelled line breaks are written as their entries' texts.
    Encoded encode(std::string_view text) const;
    std::size_t unencodable_labelled(std::string_view text, const std::vector<std::size_t>* typed_at, std::size_t most,
                                     std::vector<Unencodable>& found) const;
    // bytes_of's first try, the longest text at each place; `starts` gets where each
    // entry's or escape's text starts.
    Encoded longest_texts(std::string_view text, std::vector<std::size_t>& starts) const;
    // The bytes of another choice of entries that reads back as `expected`, found by a
    // search of bounded size; none when there is none, or none was found within it.
    std::optional<std::string> other_entries(std::string_view text, const std::string& expected) const;
    // The text of `byte` alone, as the decoder writes it (`after_open`: after a "<").
    std::string byte_alone(unsigned char byte, bool after_open) const;
    // Whether `text` has a line end at `at`: a CR LF, read as LF, where no entry is a CR.
    bool line_end_at(std::string_view text, std::size_t at) const {
        return !carriage_return_entry_ && crlf_at(text, at);
    }

    struct TextRef {
        std::uint32_t at, size;  // into texts_
    };
    static constexpr std::size_t text_padding = 16;  // after texts_, so short texts copy in one piece

    std::string_view entry_text(std::uint32_t entry) const {
        return {texts_.data() + refs_[entry].at, refs_[entry].size};
    }
    std::string_view entry_bytes(std::uint32_t entry) const {
        return {bytes_.data() + byte_starts_[entry], byte_starts_[entry + 1] - byte_starts_[entry]};
    }

    std::string source_;
    std::vector<std::string> end_tokens_;
    bool carriage_return_entry_ = false;      // an entry's text is "\r"
    std::string texts_;                       // every text, then text_padding bytes
    std::vector<TextRef> refs_;               // by entry
    std::string bytes_;                       // every entry's bytes
    std::vector<std::uint32_t> byte_starts_;  // by entry, into bytes_; last, bytes_'s size
    ByteTrie by_bytes_, by_text_;             // values: entry indexes
    // Line breaks with a label: entries whose text is a label and "\n", in line order, and
    // their labels alone.
    std::vector<std::uint32_t> labelled_breaks_;
    ByteTrie labels_;
    // Runs of bytes that stand for themselves, copied whole (identity_run). Two bytes are
    // in a run when the longest entry they start with is one or both of them as their own
    // text, no longer entry starts with them, and neither is a "<" or "$" (so that no escape
    // or markup is made where the run meets what is around it); one byte ends a run at the
    // end of a string when it stands for itself so. Bytes of which any two make such a pair
    // (ASCII, in most tables) are found a byte at a time, the others a pair at a time.
    std::size_t identity_run(const unsigned char* data, std::size_t at, std::size_t size, bool last) const;
    bool in_identity_pairs(std::size_t pair) const { return (identity_pairs_[pair / 64] >> pair % 64 & 1) != 0; }
    std::uint64_t identity_pairs_[65536 / 64] = {};  // bit (first << 8 | second)
    bool identity_alone_[256] = {};
    bool identity_with_any_[256] = {};
    // What each two bytes begin with, decided without the trie: the text and how many of
    // the two bytes it stands for, when that is all there is to know (no longer entry
    // starts with them, the text is short and needs no care after a "<"); else length 0.
    // Where both bytes stand alone (stands_alone_), it is both texts, length 2: a text of
    // one- and two-byte characters mixed (a code page's half-width kana among its kanji)
    // then steps two bytes at a time as a two-byte one does.
    struct Shortcut {
        char text[6];  // copied with size and length, as one 8-byte piece
        std::uint8_t size, length;
    };
    static_assert(sizeof(Shortcut) <= text_padding, "a shortcut is copied whole into the padded buffer");
    // The 65,536 pairs' shortcuts, from calloc: the system's zeroed pages, of which only
    // those a pair with a shortcut falls in are written, so that a table's memory follows
    // the first bytes its entries begin with, not the whole 512 KiB.
    static constexpr std::size_t pair_count = 65536;
    struct Freed {
        void operator()(Shortcut* shortcuts) const { std::free(shortcuts); }
    };
    std::unique_ptr<Shortcut[], Freed> pairs_;
    // Bytes whose every pair's shortcut is of the byte alone (no longer entry starts with
    // it): a byte that ends its entry whatever follows.
    bool stands_alone_[256] = {};
    // Whether the longest entry at the pair is its first byte alone.
    bool first_alone(std::size_t pair) const { return pairs_[pair].length == 1 || stands_alone_[pair >> 8]; }
    std::uint64_t bytes_per_text_byte_ = 1;
};

// The text of one string after another, written as the string's bytes arrive in pieces.
// A byte with no entry is written "<$XX>"; so is an entry whose text would make "<$" with
// the "<" written before it, so that every text reads back as the bytes it came from.
class TableDecoder {
public:
    explicit TableDecoder(const CharacterTable& table);
    // Bytes of the string; more may follow. Up to the longest entry's length less one is
    // held back until the next piece or finish().
    void write(std::string_view bytes, ByteSink& out);
    // The string ends: what was held back is written.
    void finish(ByteSink& out);
    // The string's last bytes (all of it, when nothing was written before): write() and
    // finish() in one, with nothing held back.
    void write_last(std::string_view bytes, ByteSink& out);

private:
    std::size_t decode(std::string_view bytes, bool last, ByteSink& out);
    // The steps of decode, each from `at` and returning where it stopped: the texts of the
    // pairs' shortcuts while they answer; the longest entry by the trie, or an escape.
    std::size_t put_shortcuts(const unsigned char* data, std::size_t at, std::size_t size, ByteSink& out);
    std::size_t put_longest_entry(const unsigned char* data, std::size_t at, std::size_t size, ByteSink& out);
    void put(const char* bytes, std::size_t size, ByteSink& out);
    void put_text(const char* text, std::size_t size, ByteSink& out);  // one of the table's
    void put_escape(unsigned char byte, ByteSink& out);
    void flush(ByteSink& out);

    const CharacterTable& table_;
    std::size_t look_ahead_;
    std::string held_, joined_;
    bool after_open_ = false;  // the last character written is "<"
    static constexpr std::size_t buffer_size = 4096;
    std::size_t used_ = 0;
    char buffer_[buffer_size + CharacterTable::text_padding];
};

}  // namespace dumpers
