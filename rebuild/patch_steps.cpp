// The output's spans, and the walk that turns them into a patch's steps.
#include "patch_steps.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "copy_buffer.hpp"
#include "sectors.hpp"

namespace rebuild {
namespace {

// The default leaves `input_at` unset for data and zeros; walk_patch reads that field for input
// spans alone.
OutputSpan span_of(OutputSpan::Kind kind, std::uint64_t length, std::uint64_t input_at = OutputSpan::no_likeness) {
    OutputSpan span;
    span.kind = kind;
    span.length = length;
    span.input_at = input_at;
    return span;
}

// The unchanged bytes before `end`, from `at`: the input's where it has them, zeros past it.
void add_unchanged(PatchedOutput& patched, std::uint64_t at, std::uint64_t end) {
    // With an input of 100 bytes, `at` 80 and `end` 130, this adds 20 input bytes from 80, and the
    // lines below add 30 zeros. When `at` equals `end`, neither span is added.
    if (at < std::min(end, patched.input_size)) {
        patched.spans.push_back(span_of(OutputSpan::Kind::input, std::min(end, patched.input_size) - at, at));
    }
    const std::uint64_t zeros_at = std::max(at, patched.input_size);
    if (zeros_at < end) patched.spans.push_back(span_of(OutputSpan::Kind::zeros, end - zeros_at));
}

// A chunk of a file's bytes compared with the input's at `like_at`: sectors that hold the
// same bytes are copies, the others new bytes.
RebuildResult compare_and_step(const frame::Input& input, std::uint64_t like_at, const char* data, std::size_t count,
                               char* like, PatchSteps& steps) {
    // `present` counts the bytes of this chunk that have a counterpart in the input. The
    // comparison with the size comes first because the unsigned subtraction would wrap for a
    // `like_at` past the end.
    const std::size_t present =
        like_at < input.size() ? static_cast<std::size_t>(std::min<std::uint64_t>(count, input.size() - like_at)) : 0;
    if (present > 0) {
        // The source is left null, which marks this as a failed read of the input and not of the
        // changed file.
        if (frame::Status read = input.read_at(like_at, like, present); !read) return {read, {}, nullptr};
    }
    std::size_t done = 0;
    while (done < count) {
        // The last sector may be short and is compared at its own length. A sector that reaches
        // past `present` counts as different, so stale bytes in `like` are never compared.
        const auto same_sector = [&](std::size_t at) {
            const std::size_t length = std::min<std::size_t>(frame::sector_size, count - at);
            return at + length <= present && std::memcmp(data + at, like + at, length) == 0;
        };
        // Neighbouring sectors with the same answer are joined into one step: same, same,
        // different gives a copy of two sectors and an add of one. The first sector matches its
        // own answer, so `end` moves forward on every pass.
        const bool same = same_sector(done);
        std::size_t end = done;
        while (end < count && same_sector(end) == same) end += std::min<std::size_t>(frame::sector_size, count - end);
        // The copied bytes equal the input's, so the walk's own data is handed along and a format
        // that needs them has no need to read them again.
        const RebuildResult stepped =
            same ? steps.copy(like_at + done, end - done, data + done) : steps.add(data + done, end - done);
        if (!stepped.read || !stepped.written) return stepped;
        done = end;
    }
    return {};
}

// Every failure to open or read the source returns with the source named, so that the message can
// give that file's path. The file is open only for the length of this call.
RebuildResult walk_source(const frame::Input& input, const OutputSpan& span, PatchSteps& steps) {
    const frame::Result<std::unique_ptr<frame::Input>> opened = span.source->open();
    if (!opened) return {opened.failure(), {}, span.source};
    const frame::Input& source = **opened;
    // Whole sectors from the span's start, so that each compares with the like sector.
    constexpr std::size_t chunk = 256 * frame::sector_size;
    static_assert(chunk <= frame::CopyBuffer::size, "a chunk fits the buffer");
    const frame::CopyBuffer data, like;
    for (std::uint64_t done = 0; done < span.length;) {
        const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, span.length - done));
        if (frame::Status read = source.read_at(span.source_at + done, data.get(), now); !read) {
            return {read, {}, span.source};
        }
        // The marker is tested before `done` is added: it is the largest 64-bit value, and adding
        // to it would wrap to a small, plausible position.
        const RebuildResult stepped =
            span.like_at == OutputSpan::no_likeness
                ? steps.add(data.get(), now)
                : compare_and_step(input, span.like_at + done, data.get(), now, like.get(), steps);
        if (!stepped.read || !stepped.written) return stepped;
        done += now;
    }
    return {};
}

}  // namespace

// `at` is the end of what has been described so far. Each piece first gets the unchanged bytes
// before it, then its own spans. This relies on the pieces being sorted and not overlapping, as
// FilePlacer::finish sorts them.
PatchedOutput patched_output(const RebuiltOutput& output, std::uint64_t input_size,
                             const std::function<std::uint64_t(const frame::InputSource&)>& like_at) {
    PatchedOutput patched;
    patched.input_size = input_size;
    patched.output_size = output.size;
    std::uint64_t at = 0;
    for (const Piece& piece : output.pieces) {
        add_unchanged(patched, at, piece.at);
        if (piece.source) {
            OutputSpan span = span_of(OutputSpan::Kind::data, piece.length);
            span.source = piece.source;
            span.like_at = like_at(*piece.source);
            patched.spans.push_back(std::move(span));
        } else {
            // A piece without a source can be longer than its bytes. One with no bytes and length
            // 500, as freed sectors give, becomes a single zeros span of 500; bytes beyond the
            // length are dropped.
            const std::uint64_t held = std::min<std::uint64_t>(piece.bytes.size(), piece.length);
            if (held > 0) {
                OutputSpan span = span_of(OutputSpan::Kind::data, held);
                span.bytes = piece.bytes.substr(0, static_cast<std::size_t>(held));
                patched.spans.push_back(std::move(span));
            }
            if (held < piece.length) patched.spans.push_back(span_of(OutputSpan::Kind::zeros, piece.length - held));
        }
        at = piece.at + piece.length;
    }
    // The tail after the last piece, or the whole output when there are no pieces.
    add_unchanged(patched, at, output.size);
    return patched;
}

// Spans carry no output position, so their order alone says where the bytes go, and the steps must
// be made in that order.
RebuildResult walk_patch(const frame::Input& input, const PatchedOutput& output, PatchSteps& steps) {
    for (const OutputSpan& span : output.spans) {
        RebuildResult stepped;
        if (span.kind == OutputSpan::Kind::input) {
            // The input's bytes have not been read here, so null is passed and a format that wants
            // them must read them itself.
            stepped = steps.copy(span.input_at, span.length, nullptr);
        } else if (span.kind == OutputSpan::Kind::zeros) {
            stepped = steps.zeros(span.length);
        } else if (span.source) {
            stepped = walk_source(input, span, steps);
        } else {
            stepped = steps.add(span.bytes.data(), span.bytes.size());
        }
        if (!stepped.read || !stepped.written) return stepped;
    }
    return {};
}

}  // namespace rebuild
