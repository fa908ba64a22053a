// Shared helpers of the engine tests (no tests here).
#include "engine_test_support.h"

#include <cstring>
#include <memory>

#include "compression/bit_writer.h"
#include "compression/compressor.h"
#include "compression/compressor_state.h"
#include "compression/decompressor.h"
#include "compression/decompressor_state.h"
#include "compression/format_constants.h"
#include "compression/token_writer.h"
#include "tests/oracle/decompressor_state.h"
#include "tests/oracle/token_reader.h"

// Builds inputs for the engine tests and turns engine results into values they can compare. Token
// lists become streams through the engine's own writer, and streams become token lists again
// through the oracle's reader. expand_watched runs the decoder's loop on a state it sets up
// itself, so that it can inspect the read position and the bytes behind the output. g_reports is
// shared and only appended to here, so a test clears it before each run it measures.
std::vector<int> g_reports;
void record_progress(int percent) { g_reports.push_back(percent); }

// GoogleTest calls this to show tokens in failure messages; std::dec undoes std::hex, which would
// otherwise stick to the stream.
void PrintTo(const Token& token, std::ostream* out) {
    if (token.length == 0)
        *out << "lit(0x" << std::hex << token.value << std::dec << ")";
    else
        *out << "match(" << token.length << ", " << token.value << ")";
}

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes encode_tokens(const std::vector<Token>& tokens) {
    Bytes dest(16 + 8 * tokens.size());
    CompressorState state = {};
    bit_writer_init(&state.writer, dest.data(), (uint32_t)dest.size());
    if (!compressor_alloc(&state))
        return {};
    // The models must start from the same state as the reader's, since both sides adapt them token
    // by token.
    reset_models(&state.lit_model, &state.dist_model);
    for (const Token& token : tokens) {
        if (token.length == 0) {
            put_literal(&state, token.value);
        } else {
            // The writer takes the length as an excess over MIN_MATCH, so a match of exactly
            // MIN_MATCH is passed as 0.
            put_length(&state, token.length - MIN_MATCH);
            put_distance(&state, token.value);
        }
    }
    // Flush before asking for the size, or bits still pending would be missing from the stream.
    flush_bits(&state.writer);
    compressor_free(&state);
    dest.resize(bits_written(&state.writer));
    return dest;
}

// Read with the straightforward token reader of the oracle, which the fast
// decoder does not share.
std::vector<Token> list_tokens(const Bytes& stream, uint32_t size) {
    std::vector<Token> tokens;
    oracle::DecompressorState state = {};
    state.stream = stream.data();
    state.stream_len = (uint32_t)stream.size();
    state.size = size;
    if (!oracle::decompressor_alloc(&state))
        return tokens;
    oracle::reset_models(&state.lit_model, &state.dist_model);
    uint64_t produced = 0;
    // A match may carry produced past size and is still listed whole. The token being read when
    // the stream runs short is listed too, so the last entry of a cut stream may not be real.
    while (produced < size && !state.stream_short) {
        const uint32_t symbol = oracle::decode_symbol(&state, &state.lit_model, LIT_SYMBOLS);
        // Counting has to follow each decode, before the next symbol is read, to keep the model in
        // step with the writer's.
        oracle::count_symbol(&state.lit_model, LIT_SYMBOLS, symbol);
        if (symbol < FIRST_LENGTH_SYMBOL) {
            tokens.push_back(lit(symbol));
            produced += 1;
        } else {
            const uint32_t length = oracle::get_length(&state, symbol);
            tokens.push_back(match(length, oracle::get_distance(&state)));
            produced += length;
        }
    }
    oracle::decompressor_free(&state);
    return tokens;
}

Bytes compress(const Bytes& source) {
    Bytes dest(compress_bound((uint32_t)source.size()));
    const uint32_t n = compress_buffer(source.data(), (uint32_t)source.size(), dest.data(),
                                       (uint32_t)dest.size(), nullptr);
    // A failed compression returns 0, which makes the result empty.
    dest.resize(n);
    return dest;
}

std::vector<Token> parse_of(const Bytes& source) {
    return list_tokens(compress(source), (uint32_t)source.size());
}

Expanded expand_watched(const Bytes& stream, uint32_t size) {
    const uint32_t guard = 64;
    const uint8_t guard_byte = 0xA5;
    std::unique_ptr<uint8_t[]> exact(new uint8_t[stream.size() + 1]);
    if (!stream.empty())
        std::memcpy(exact.get(), stream.data(), stream.size());
    // Filled with 0xA5 throughout: behind size it exposes overruns, and inside the output it marks
    // bytes never written. For size 8 the guard is bytes 8 to 71.
    Bytes dest(size + guard, guard_byte);

    Expanded out = {0, {}, true, true};
    DecompressorState state = {};
    state.dest = dest.data();
    state.stream = exact.get();
    state.stream_len = (uint32_t)stream.size();
    state.size = size;
    // Leaving here gives result 0 and an empty output with both flags still true.
    if (size == 0 || !decompressor_alloc(&state))
        return out;
    reset_models(&state.lit_model, &state.dist_model);
    out.result = expand_loop(&state);
    decompressor_free(&state);
    out.read_in_bounds = state.stream_pos <= state.stream_len;
    for (uint32_t i = size; i < size + guard; i++)
        out.guard_intact = out.guard_intact && dest[i] == guard_byte;
    // Copied after a failure as well, so tests can check what was written before it.
    out.output.assign(dest.begin(), dest.begin() + size);
    return out;
}

namespace {
uint32_t next_random(uint32_t* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    // Drops the low 8 bits, which repeat with short periods in a generator modulo 2^32; the lowest
    // one merely alternates.
    return *seed >> 8;
}
}  // namespace

Bytes random_bytes(uint32_t n, uint32_t seed) {
    Bytes out(n);
    for (uint32_t i = 0; i < n; i++)
        out[i] = (uint8_t)next_random(&seed);
    return out;
}

Bytes unique_triples(uint32_t n, uint32_t seed) {
    // One flag for each possible triple of bytes.
    std::vector<bool> used(1u << 24);
    Bytes out;
    out.reserve(n);
    while (out.size() < n) {
        uint32_t byte = next_random(&seed) & 0xFF;
        if (out.size() >= 2) {
            const uint32_t prefix = (uint32_t)out[out.size() - 2] << 16 |
                                    (uint32_t)out[out.size() - 1] << 8;
            // After 0x12 0x34, byte 0x56 has index 0x123456; if that is taken, 0x57 is tried next,
            // wrapping from 0xFF to 0. No triple therefore occurs twice, which leaves no match of
            // three bytes to find.
            while (used[prefix | byte])
                byte = (byte + 1) & 0xFF;
            used[prefix | byte] = true;
        }
        out.push_back((uint8_t)byte);
    }
    return out;
}

Bytes sample_text(uint32_t n, uint32_t seed) {
    static const char* const words[] = {
        "the ", "packed ", "file ", "window ", "match ", "of ", "a ", "stream ",
        "Huffman ", "model ", "rebuilds ", "and ", "literal ", "distance, ", "length. ",
        "script\r\n", "MORVA ", "helper ", "byte ", "code ",
    };
    Bytes out;
    out.reserve(n + 16);
    while (out.size() < n) {
        // The 20 must equal the number of words in the table.
        const char* word = words[next_random(&seed) % 20];
        out.insert(out.end(), word, word + std::strlen(word));
    }
    // The last word may overshoot n by up to 9 bytes, within the 16 reserved, and is cut off here.
    out.resize(n);
    return out;
}
