// Byte strings mapped to numbers, found by the longest one at the start of a text: how a
// character table matches both its byte strings and its texts. Its memory follows the
// number of keys, and their bytes once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dumpers {

// Bytewise order of short byte strings, as string_view's own but a byte at a time: a
// table's keys are a few bytes long, where a call of memcmp for each comparison of a sort
// costs most of the sort.
inline bool bytewise_less(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

class ByteTrie {
public:
    static constexpr std::uint32_t none = UINT32_MAX;

    struct Match {
        std::uint32_t value = none;
        std::size_t length = 0;  // 0: no key starts the text
    };

    ByteTrie() = default;
    // `keys` with their values, in any order; no key empty, none twice.
    explicit ByteTrie(std::vector<std::pair<std::string_view, std::uint32_t>> keys);

    // The longest key that `text` starts with, and its value.
    Match longest(const unsigned char* text, std::size_t size) const;
    Match longest(std::string_view text) const {
        return longest(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    }

    // Every key that `text` starts with, shortest first, handed to `visit` as a Match.
    template <typename Visit>
    void each_prefix(std::string_view text, Visit visit) const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        std::uint32_t node = text.empty() ? 0 : root_[bytes[0]];
        for (std::size_t depth = 1; node != 0; ++depth) {
            const Node& at = nodes_[node];
            if (at.label != 0) {
                const std::size_t length = label_matched(at.label, bytes + depth, text.size() - depth);
                if (length == no_match) break;
                depth += length;
            }
            if (at.value != none) visit(Match{at.value, depth});
            if (depth == text.size() || at.children == 0) break;
            node = child(node, bytes[depth]);
        }
    }

    // Whether a key longer than `size` bytes starts with `text`.
    bool extends(const unsigned char* text, std::size_t size) const {
        if (size == 0) return nodes_.size() > 1;
        std::uint32_t node = root_[text[0]];
        for (std::size_t depth = 1; node != 0; ++depth) {
            const Node& at = nodes_[node];
            if (at.label != 0) {
                const Label& label = labels_[at.label];
                const std::size_t compared = std::min(label.size, size - depth);
                if (std::memcmp(text + depth, label_bytes_.data() + label.at, compared) != 0) return false;
                if (compared < label.size) return true;  // the text ends inside the edge: every key below is longer
                depth += label.size;
            }
            if (depth == size) return at.children != 0;
            node = at.children == 0 ? 0 : child(node, text[depth]);
        }
        return false;
    }
    // The length of the longest key.
    std::size_t longest_key() const { return longest_key_; }

private:
    // A node is reached by one byte from its parent, then by its label's bytes, if any: a run
    // of bytes with no branch in it takes one node, not one a byte, so that a long key costs
    // its bytes once.
    struct Node {
        std::uint32_t value = none;
        std::uint32_t first_child = 0;  // the children lie together, in byte order
        std::uint32_t label = 0;        // into labels_, or 0 for none
        std::uint16_t children = 0;     // at most 256
        std::uint16_t dense = 0;        // 1 + its block of 256 children in dense_ (one a lead byte), or 0
    };
    struct Label {
        std::size_t at, size;  // into label_bytes_
    };

    // The length of `label` when `text` starts with it, else no_match: kept out of the
    // look-ups' loops, which most tables' short keys never take into a label.
    static constexpr std::size_t no_match = SIZE_MAX;
    std::size_t label_matched(std::uint32_t label, const unsigned char* text, std::size_t size) const;

    // Nodes one byte below the root have their children in a block of 256, so that the
    // second byte of a two-byte code costs one look-up; deeper ones are searched.
    std::uint32_t child(std::uint32_t node, unsigned char byte) const {
        const Node& parent = nodes_[node];
        if (parent.dense != 0) return dense_[(parent.dense - 1) * std::size_t{256} + byte];
        const unsigned char* first = child_bytes_.data() + parent.first_child;
        const unsigned char* last = first + parent.children;
        const unsigned char* found = std::lower_bound(first, last, byte);
        return found != last && *found == byte ? static_cast<std::uint32_t>(found - child_bytes_.data()) : 0;
    }

    // Node 0 is the root, and 0 as a child is no child.
    std::uint32_t root_[256] = {};
    std::vector<Node> nodes_;
    std::vector<unsigned char> child_bytes_;  // by node: the byte that leads to it
    std::vector<std::uint32_t> dense_;
    std::vector<Label> labels_;  // labels_[0] is none
    std::string label_bytes_;
    std::size_t longest_key_ = 0;
};

}  // namespace dumpers
