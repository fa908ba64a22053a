// The fast compressor against the oracle's straightforward one, on the same
// arbitrary source: the same result, the same stream byte for byte and the
// same progress reports. One small source in four (by the input's hash) is
// packed a second time into room for as many stream bytes as source bytes,
// which compressible sources fit and incompressible ones overrun: both
// compressors must then fail alike and leave the same bytes in the
// destination. Not every source: each run of a compressor costs its table
// set-up, whatever the source's size.
//
// Input: a control byte and a body, laid down as fuzz_support.h says.
#include <cstddef>

#include "fuzz/fuzz_support.h"
#include "tests/oracle/differential_check.h"

namespace {

constexpr uint32_t TIGHT_ROOM_MAX = 65536;

void check_same(const Bytes& source, uint32_t dest_cap) {
    const std::string difference = compare_compressors(source, dest_cap);
    if (!difference.empty())
        std::fprintf(stderr, "source of %zu bytes, room %u: %s\n", source.size(), dest_cap,
                     difference.c_str());
    FUZZ_CHECK(difference.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    if (len < 2)
        return 0;
    std::unique_ptr<uint8_t[]> laid;
    const uint32_t size = lay_down(data, len, &laid);
    const Bytes source(laid.get(), laid.get() + size);
    check_same(source, 0);
    if (size <= TIGHT_ROOM_MAX && (fuzz_input_hash(data, len) >> 3) % 4 == 0)
        check_same(source, size);
    return 0;
}
