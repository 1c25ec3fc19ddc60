// The trie's build: each node's children made together, so that they lie together.
#include "byte_trie.hpp"

namespace dumpers {

ByteTrie::ByteTrie(std::vector<std::pair<std::string_view, std::uint32_t>> keys) {
    // Bytewise order: keys that share a prefix lie together, the prefix itself first (no key
    // is there twice).
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return bytewise_less(a.first, b.first); });
    nodes_.emplace_back();
    child_bytes_.push_back(0);
    labels_.push_back({0, 0});
    struct Pending {
        std::uint32_t node;
        std::size_t begin, end, depth;  // the keys below the node, none shorter than `depth`
    };
    // Made depth first, so that what waits is one path's siblings, not a whole level.
    std::vector<Pending> pending = {{0, 0, keys.size(), 0}};
    while (!pending.empty()) {
        Pending at = pending.back();
        pending.pop_back();
        if (at.begin < at.end && keys[at.begin].first.size() == at.depth) {
            nodes_[at.node].value = keys[at.begin++].second;
            longest_key_ = std::max(longest_key_, at.depth);
        }
        nodes_[at.node].first_child = static_cast<std::uint32_t>(nodes_.size());
        for (std::size_t i = at.begin; i < at.end;) {
            const std::string_view first = keys[i].first;
            const auto byte = static_cast<unsigned char>(first[at.depth]);
            std::size_t j = i + 1;
            while (j < at.end && static_cast<unsigned char>(keys[j].first[at.depth]) == byte) ++j;
            // The keys from i to j share what their first and last share (they are sorted),
            // which ends at the shortest of them: the child's edge.
            const std::string_view last = keys[j - 1].first;
            std::size_t shared = at.depth + 1;
            while (shared < first.size() && shared < last.size() && first[shared] == last[shared]) ++shared;
            Node child;
            if (shared > at.depth + 1) {
                child.label = static_cast<std::uint32_t>(labels_.size());
                labels_.push_back({label_bytes_.size(), shared - at.depth - 1});
                label_bytes_.append(first.substr(at.depth + 1, shared - at.depth - 1));
            }
            pending.push_back({static_cast<std::uint32_t>(nodes_.size()), i, j, shared});
            nodes_.push_back(child);
            child_bytes_.push_back(byte);
            ++nodes_[at.node].children;
            i = j;
        }
    }
    const Node& root = nodes_[0];
    for (std::uint32_t first = root.first_child, c = first; c < first + root.children; ++c) {
        root_[child_bytes_[c]] = c;
        Node& lead = nodes_[c];
        if (lead.children == 0) continue;
        lead.dense = static_cast<std::uint16_t>(dense_.size() / 256 + 1);
        dense_.resize(dense_.size() + 256, 0);
        for (std::uint32_t g = lead.first_child; g < lead.first_child + lead.children; ++g) {
            dense_[(lead.dense - 1) * std::size_t{256} + child_bytes_[g]] = g;
        }
    }
    // What the build's growth left over is let go: a table's memory follows its keys.
    nodes_.shrink_to_fit();
    child_bytes_.shrink_to_fit();
    labels_.shrink_to_fit();
}

ByteTrie::Match ByteTrie::longest(const unsigned char* text, std::size_t size) const {
    Match best;
    if (size == 0) return best;
    std::uint32_t node = root_[text[0]];
    for (std::size_t depth = 1; node != 0; ++depth) {
        const Node& at = nodes_[node];
        if (at.label != 0) {
            const std::size_t length = label_matched(at.label, text + depth, size - depth);
            if (length == no_match) break;
            depth += length;
        }
        if (at.value != none) best = {at.value, depth};
        if (depth == size || at.children == 0) break;
        node = child(node, text[depth]);
    }
    return best;
}
std::size_t ByteTrie::label_matched(std::uint32_t label, const unsigned char* text, std::size_t size) const {
    const Label& edge = labels_[label];
    return size >= edge.size && std::memcmp(text, label_bytes_.data() + edge.at, edge.size) == 0 ? edge.size : no_match;
}

}  // namespace dumpers
