#pragma once
// Runs the fast engines of compression/ and the oracle copies side by side
// on the same input and describes the first difference: the stream, the
// result, the bytes left in the destination, the progress reports. An
// empty description means they agree.
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Compresses `source` with both compressors into destinations of
// `dest_cap` bytes (compress_bound of the size when 0 is given).
std::string compare_compressors(const Bytes& source, uint32_t dest_cap = 0);

// Expands `stream` into `size` bytes with both decompressors; the
// destinations carry guard bytes behind them and start out alike. When
// both fail, the bytes below `size` are compared as far as the oracle
// wrote them; the guard bytes always. The restore through a window is
// held to the oracle too: same result and progress, and its sink given
// exactly the bytes the oracle wrote.
std::string compare_expanders(const Bytes& stream, uint32_t size);

// The oracle's stream for `source`, empty when it fails.
Bytes oracle_stream(const Bytes& source);

// The oracle's token writers from the initial state: a literal is
// {0, byte}, a match {length 3..514, distance 0..65535}.
struct OracleToken {
    uint32_t length;
    uint32_t value;
};
Bytes oracle_encode_tokens(const std::vector<OracleToken>& tokens);
