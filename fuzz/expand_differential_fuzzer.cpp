// The fast decoder against the oracle's straightforward one, on the same
// arbitrary stream and size: the same result, the same progress reports,
// and the same bytes, all of them on success and, on failure, the prefix
// that the contract promises (the bytes of the tokens before the failing
// one; the fast decoder may leave scratch behind them, never at or past
// the size).
//
// Input: as for the expand target, a little-endian 32-bit word for the size
// (fuzz_output_size, in the input's share), then the stream.
#include <cstddef>

#include "common/bytes.h"
#include "fuzz/fuzz_support.h"
#include "tests/oracle/differential_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    if (len < 4 || len - 4 > 0xFFFFFFFFu)
        return 0;
    const uint32_t size = fuzz_output_size(load_le32(data), fuzz_large_share(data, len));
    const std::string difference = compare_expanders(Bytes(data + 4, data + len), size);
    if (!difference.empty())
        std::fprintf(stderr, "size %u, stream of %zu bytes: %s\n", size, len - 4,
                     difference.c_str());
    FUZZ_CHECK(difference.empty());
    return 0;
}
