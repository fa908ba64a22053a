#include "tests/oracle/differential_check.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "compression/format_constants.h"
#include "tests/oracle/bit_writer.h"
#include "tests/oracle/compressor.h"
#include "tests/oracle/compressor_state.h"
#include "tests/oracle/decompressor.h"
#include "tests/oracle/huffman_model.h"
#include "tests/oracle/token_writer.h"

namespace {

std::vector<int> g_progress;
void record(int percent) { g_progress.push_back(percent); }

struct Run {
    uint32_t result;
    Bytes dest;
    std::vector<int> progress;
};

const uint8_t GUARD_BYTE = 0xA5;
const uint32_t GUARD = 64;

std::string first_difference(const char* what, const Bytes& fast, const Bytes& oracle) {
    if (fast == oracle)
        return "";
    size_t at = 0;
    while (at < fast.size() && at < oracle.size() && fast[at] == oracle[at])
        at++;
    return std::string(what) + " differ at byte " + std::to_string(at) + " (fast " +
           std::to_string(fast.size()) + " bytes, oracle " + std::to_string(oracle.size()) + ")";
}

std::string compare_runs(const Run& fast, const Run& oracle) {
    if (fast.result != oracle.result)
        return "results differ: fast " + std::to_string(fast.result) + ", oracle " +
               std::to_string(oracle.result);
    std::string diff = first_difference("destinations", fast.dest, oracle.dest);
    if (!diff.empty())
        return diff;
    if (fast.progress != oracle.progress)
        return "progress reports differ";
    return "";
}

// What a sink of the tests was given.
struct Collected {
    Bytes bytes;
    uint32_t writes;
    uint32_t largest;
};

int collect(void* context, const uint8_t* data, uint32_t size) {
    Collected* to = (Collected*)context;
    to->bytes.insert(to->bytes.end(), data, data + size);
    to->writes++;
    to->largest = std::max(to->largest, size);
    return 1;
}

// The compressor through a sink, with a buffer of `buffer_size` bytes,
// against the oracle's run where it had room: the same result, stream
// and progress, in chunks that fit the buffer.
std::string compare_sink_run(const uint8_t* source, uint32_t size, uint32_t buffer_size,
                             const Run& oracle) {
    Bytes buffer(buffer_size + GUARD, GUARD_BYTE);
    Collected collected = {{}, 0, 0};
    const ByteSink sink = {collect, &collected};
    g_progress.clear();
    Run run;
    run.result = compress_to_sink(source, size, buffer.data(), buffer_size, &sink, record);
    run.progress = g_progress;
    run.dest = collected.bytes;
    Run expected = oracle;
    expected.dest.assign(oracle.dest.begin(), oracle.dest.begin() + oracle.result);
    std::string diff = compare_runs(run, expected);
    if (diff.empty() && collected.largest > buffer_size)
        diff = "a chunk of " + std::to_string(collected.largest) + " bytes";
    if (diff.empty() && buffer[buffer_size] != GUARD_BYTE)
        diff = "written past the buffer";
    return diff.empty() ? "" : "sink with a buffer of " + std::to_string(buffer_size) + ": " + diff;
}

std::string compare_window_run(const uint8_t* stream, uint32_t stream_len, uint32_t size,
                               uint32_t window_size, const Run& oracle, uint32_t written);

}  // namespace

std::string compare_compressors(const Bytes& source, uint32_t dest_cap) {
    const uint32_t size = (uint32_t)source.size();
    if (dest_cap == 0)
        dest_cap = compress_bound(size);
    // The source sits in a block of exactly its size, so a read past it
    // is a fault under the sanitizers.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[size ? size : 1]);
    if (size)
        std::memcpy(exact.get(), source.data(), size);
    Run fast, oracle;
    fast.dest.assign(dest_cap + GUARD, GUARD_BYTE);
    oracle.dest = fast.dest;

    g_progress.clear();
    fast.result = compress_buffer(exact.get(), size, fast.dest.data(), dest_cap, record);
    fast.progress = g_progress;
    g_progress.clear();
    oracle.result =
        oracle::compress_buffer(exact.get(), size, oracle.dest.data(), dest_cap, record);
    oracle.progress = g_progress;
    if (oracle.result != 0) {
        // A buffer of the least size, an odd one and one larger than the stream.
        for (uint32_t buffer_size : {4u, 1001u, oracle.result + 8}) {
            const std::string diff = compare_sink_run(exact.get(), size, buffer_size, oracle);
            if (!diff.empty())
                return diff;
        }
    }
    return compare_runs(fast, oracle);
}

namespace {

// The restore through a window of `window_size` bytes against the oracle's
// run: the same result and progress, and the sink given exactly the
// oracle's `written` first bytes, in chunks that fit the window.
std::string compare_window_run(const uint8_t* stream, uint32_t stream_len, uint32_t size,
                               uint32_t window_size, const Run& oracle, uint32_t written) {
    std::unique_ptr<uint8_t[]> window(new uint8_t[window_size]);
    Collected collected = {{}, 0, 0};
    const ByteSink sink = {collect, &collected};
    g_progress.clear();
    Run run;
    run.result = expand_to_sink(window.get(), window_size, size, stream, stream_len, &sink,
                                record);
    run.progress = g_progress;
    run.dest = collected.bytes;
    Run expected = oracle;
    expected.dest.assign(oracle.dest.begin(), oracle.dest.begin() + written);
    const std::string diff = compare_runs(run, expected);
    if (!diff.empty())
        return "window of " + std::to_string(window_size) + " bytes: " + diff;
    if (collected.largest > window_size)
        return "window of " + std::to_string(window_size) + " bytes: a chunk of " +
               std::to_string(collected.largest);
    return "";
}

}  // namespace

std::string compare_expanders(const Bytes& stream, uint32_t size) {
    std::unique_ptr<uint8_t[]> exact(new uint8_t[stream.size() + 1]);
    if (!stream.empty())
        std::memcpy(exact.get(), stream.data(), stream.size());
    Run fast, oracle;
    fast.dest.assign((size_t)size + GUARD, GUARD_BYTE);
    oracle.dest = fast.dest;
    const uint32_t stream_len = (uint32_t)stream.size();

    g_progress.clear();
    fast.result = expand_buffer(fast.dest.data(), size, exact.get(), stream_len, record);
    fast.progress = g_progress;
    g_progress.clear();
    oracle.result =
        oracle::expand_buffer(oracle.dest.data(), size, exact.get(), stream_len, record);
    oracle.progress = g_progress;
    // After a failure only the bytes of the tokens before the failing one
    // are promised; the fast decoder may leave scratch behind them, never
    // at or past `size`. The oracle's prefix is where a second run into a
    // differently filled destination first differs.
    uint32_t written = size;
    if (oracle.result == 0) {
        Bytes other((size_t)size + GUARD, (uint8_t)~GUARD_BYTE);
        oracle::expand_buffer(other.data(), size, exact.get(), stream_len, nullptr);
        written = 0;
        while (written < size && other[written] == oracle.dest[written])
            written++;
    }
    // The windows: the smallest, which slides every few KiB, and one of an
    // odd size.
    for (uint32_t window_size : {SINK_WINDOW_MIN, SINK_WINDOW_MIN + 40001}) {
        const std::string diff =
            compare_window_run(exact.get(), stream_len, size, window_size, oracle, written);
        if (!diff.empty())
            return diff;
    }
    if (fast.result == 0 && oracle.result == 0)
        std::copy(fast.dest.begin() + written, fast.dest.begin() + size,
                  oracle.dest.begin() + written);
    return compare_runs(fast, oracle);
}

Bytes oracle_stream(const Bytes& source) {
    Bytes dest(compress_bound((uint32_t)source.size()));
    const uint32_t n = oracle::compress_buffer(source.data(), (uint32_t)source.size(),
                                               dest.data(), (uint32_t)dest.size(), nullptr);
    dest.resize(n);
    return dest;
}

Bytes oracle_encode_tokens(const std::vector<OracleToken>& tokens) {
    Bytes dest(16 + 8 * tokens.size());
    oracle::CompressorState state = {};
    state.dest = dest.data();
    state.dest_cap = (uint32_t)dest.size();
    state.bit_room = 32;
    if (!oracle::compressor_alloc(&state))
        return {};
    oracle::reset_models(&state.lit_model, &state.dist_model);
    for (const OracleToken& token : tokens) {
        if (token.length == 0) {
            oracle::put_literal(&state, token.value);
        } else {
            oracle::put_length(&state, token.length - MIN_MATCH);
            oracle::put_distance(&state, token.value);
        }
    }
    oracle::flush_bits(&state);
    oracle::compressor_free(&state);
    dest.resize(state.dest_len);
    return dest;
}
