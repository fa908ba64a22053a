#pragma once
// Helpers shared by the engine tests: token lists written and read through
// the engines' own coders, a progress recorder, and test data generators.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A literal (length 0, value = the byte) or a match (length 3..514, value =
// the distance).
struct Token {
    uint32_t length;
    uint32_t value;
    bool operator==(const Token& other) const {
        return length == other.length && value == other.value;
    }
};
inline Token lit(uint32_t byte) { return {0, byte}; }
inline Token match(uint32_t length, uint32_t distance) { return {length, distance}; }
void PrintTo(const Token& token, std::ostream* out);

Bytes bytes_of(const std::string& text);

// The stream that the token writers make of `tokens`, from the initial
// model state.
Bytes encode_tokens(const std::vector<Token>& tokens);

// The tokens of `stream` up to `size` output bytes (or until the stream
// runs out).
std::vector<Token> list_tokens(const Bytes& stream, uint32_t size);

// The tokens that the compressor chooses for `source`.
std::vector<Token> parse_of(const Bytes& source);

// compress_buffer with ample room; the stream, or empty on failure.
Bytes compress(const Bytes& source);

// Outcome of expanding with every bound watched: the stream sits in a heap
// block of exactly its length, the destination is followed by guard bytes.
struct Expanded {
    int result;
    Bytes output;        // the `size` destination bytes
    bool guard_intact;   // nothing written at or past dest + size
    bool read_in_bounds; // the reader never moved past stream_len
};
Expanded expand_watched(const Bytes& stream, uint32_t size);

// Progress reports collected by record_progress.
extern std::vector<int> g_reports;
void record_progress(int percent);

// Deterministic pseudo-random bytes.
Bytes random_bytes(uint32_t n, uint32_t seed);
// Bytes in which no three consecutive bytes occur twice, so the compressor
// finds no match in them.
Bytes unique_triples(uint32_t n, uint32_t seed);
// Word-like text over a small vocabulary.
Bytes sample_text(uint32_t n, uint32_t seed);
