// Fuzzes the hidden file table and its extraction. The fuzzer's bytes are the image from
// the table's first byte on; everything before it reads as zeros, so inputs stay small.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "extract_hidden.hpp"
#include "fuzz_check.hpp"
#include "hidden_table.hpp"
#include "namesakes.hpp"
#include "recording.hpp"

namespace {

class ImageFromTable final : public frame::Input {
public:
    explicit ImageFromTable(std::string_view table) : table_(table) {}
    std::uint64_t size() const override { return hidden::table_at + table_.size(); }
    frame::Status read_at(std::uint64_t position, void* destination, std::size_t count) const override {
        ++reads;
        FUZZ_CHECK(position < size() && count <= size() - position);
        auto* bytes = static_cast<char*>(destination);
        const std::size_t zeros =
            position < hidden::table_at
                ? static_cast<std::size_t>(std::min<std::uint64_t>(count, hidden::table_at - position))
                : 0;
        std::memset(bytes, 0, zeros);
        const std::uint64_t from = position + zeros - hidden::table_at;
        std::memcpy(bytes + zeros, table_.data() + from, count - zeros);
        return {};
    }
    mutable std::uint64_t reads = 0;

private:
    std::string_view table_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ImageFromTable input({reinterpret_cast<const char*>(data), size});
    recording::Recording recorded;
    recording::RecordingFolder iso("ISO", recorded);
    frame::Diagnostics diagnostics("vimlorn", recording::null_stream());
    // As vimlorn extracts: the table read whole, then its files.
    const std::optional<hidden::HiddenTable> table = hidden::read_image_table(input, "fuzz.iso", diagnostics);
    // The entries whose files are written: the last of each name.
    std::uint64_t last_of_name = 0;
    if (table) {
        hidden::extract_hidden_table(*table, input, "fuzz.iso", iso, recording::null_stream(), diagnostics);
        frame::Namesakes namesakes;
        for (const hidden::HiddenEntry& entry : *table) namesakes.add("", entry.name);
        for (std::size_t i = 0; i < table->size(); ++i) last_of_name += !namesakes.replaced(i, "", (*table)[i].name);
    }

    FUZZ_CHECK(recorded.unsafe_names == 0);
    FUZZ_CHECK(input.reads <= 2);  // the whole table comes in one window
    const auto messages = static_cast<std::uint64_t>(diagnostics.reported());
    if (input.size() < hidden::table_end) {
        // A table cut off is said once, and nothing is written.
        FUZZ_CHECK(recorded.files.empty() && messages == 1);
        return 0;
    }
    // Every entry that is the last of its name gives a file or a message, and at most a file
    // and a message (its data cut off by the end); an earlier namesake neither.
    FUZZ_CHECK(recorded.files.size() <= last_of_name);
    FUZZ_CHECK(recorded.files.size() + messages >= last_of_name);
    FUZZ_CHECK(messages <= hidden::entry_count);
    return 0;
}
