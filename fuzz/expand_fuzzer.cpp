// expand_buffer on arbitrary streams and sizes: whatever the bytes, it
// answers 0 or 1, never reads past the stream or writes past the size (the
// buffers are exact, so AddressSanitizer sees one byte too far), and its
// progress only grows. Restored through the smallest window instead, it
// gives the same answer, and its sink receives dest's bytes: all of them
// on success, a prefix of them on failure.
//
// Input: a little-endian 32-bit word for the size (fuzz_output_size, in
// the input's share; 0 is reachable), then the stream.
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "common/bytes.h"
#include "compression/decompressor.h"
#include "fuzz/fuzz_support.h"

namespace {

int collect(void* context, const uint8_t* data, uint32_t size) {
    std::vector<uint8_t>* to = (std::vector<uint8_t>*)context;
    to->insert(to->end(), data, data + size);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    if (len < 4 || len - 4 > 0xFFFFFFFFu)
        return 0;
    uint32_t size = fuzz_output_size(load_le32(data), fuzz_large_share(data, len));
    // libFuzzer's copy of the input ends exactly at data + len, so the
    // stream is as long as it says and not a byte more.
    const uint8_t* stream = data + 4;
    uint32_t stream_len = (uint32_t)(len - 4);
    std::unique_ptr<uint8_t[]> dest(new uint8_t[size ? size : 1]);

    reset_progress();
    int result = expand_buffer(dest.get(), size, stream, stream_len, record_progress);
    FUZZ_CHECK(result == 0 || result == 1);
    if (size == 0)
        FUZZ_CHECK(result == 0 && g_progress.calls == 0);
    if (result == 1)
        check_progress_after_success();

    std::unique_ptr<uint8_t[]> window(new uint8_t[SINK_WINDOW_MIN]);
    std::vector<uint8_t> passed;
    const ByteSink sink = {collect, &passed};
    const int windowed =
        expand_to_sink(window.get(), SINK_WINDOW_MIN, size, stream, stream_len, &sink, nullptr);
    FUZZ_CHECK(windowed == result);
    FUZZ_CHECK(result == 0 ? passed.size() <= size : passed.size() == size);
    FUZZ_CHECK(passed.empty() || std::memcmp(passed.data(), dest.get(), passed.size()) == 0);
    return 0;
}
