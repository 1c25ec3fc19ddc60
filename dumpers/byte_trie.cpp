// The trie's build: breadth first, so that each node's children lie together.
#include "byte_trie.hpp"

namespace dumpers {

ByteTrie::ByteTrie(std::vector<std::pair<std::string_view, std::uint32_t>> keys) {
    // Bytewise order: keys that share a prefix lie together, the prefix itself first (no key
    // is there twice).
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return bytewise_less(a.first, b.first); });
    nodes_.emplace_back();
    child_bytes_.push_back(0);
    struct Pending {
        std::uint32_t node;
        std::size_t begin, end, depth;  // the keys below the node, all longer than `depth`
    };
    std::vector<Pending> pending = {{0, 0, keys.size(), 0}};
    for (std::size_t next = 0; next < pending.size(); ++next) {
        Pending at = pending[next];
        if (at.begin < at.end && keys[at.begin].first.size() == at.depth) {
            nodes_[at.node].value = keys[at.begin++].second;
            longest_key_ = std::max(longest_key_, at.depth);
        }
        nodes_[at.node].first_child = static_cast<std::uint32_t>(nodes_.size());
        for (std::size_t i = at.begin; i < at.end;) {
            const auto byte = static_cast<unsigned char>(keys[i].first[at.depth]);
            std::size_t j = i + 1;
            while (j < at.end && static_cast<unsigned char>(keys[j].first[at.depth]) == byte) ++j;
            pending.push_back({static_cast<std::uint32_t>(nodes_.size()), i, j, at.depth + 1});
            nodes_.emplace_back();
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
        lead.dense = static_cast<std::uint32_t>(dense_.size() / 256 + 1);
        dense_.resize(dense_.size() + 256, 0);
        for (std::uint32_t g = lead.first_child; g < lead.first_child + lead.children; ++g) {
            dense_[(lead.dense - 1) * 256 + child_bytes_[g]] = g;
        }
    }
}

}  // namespace dumpers
