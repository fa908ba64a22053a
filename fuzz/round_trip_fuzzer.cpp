// Compress-then-expand of arbitrary buffers gives back every byte, and the
// stream is exactly what its length says: a destination one byte short is
// refused (with nothing written past it), one of exactly that length gets
// the same bytes. Small buffers also go through the packed file.
//
// Input: a control byte and a body, laid down as fuzz_support.h says.
#include <cstddef>
#include <cstring>
#include <memory>

#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "compression/format_constants.h"
#include "compression/packed_file.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr uint32_t PACKED_TRY_MAX = 65536;

void check_packed_round_trip(const uint8_t* source, uint32_t size,
                             const uint8_t* stream, uint32_t stream_len) {
    uint32_t cap = packed_capacity(size);
    std::unique_ptr<uint8_t[]> packed(new uint8_t[cap]);
    uint32_t packed_len = pack_buffer(source, size, packed.get(), cap, nullptr);
    FUZZ_CHECK(packed_len == PACKED_HEADER_SIZE + stream_len);
    FUZZ_CHECK(std::memcmp(packed.get() + PACKED_HEADER_SIZE, stream, stream_len) == 0);
    uint32_t original_size = 0;
    FUZZ_CHECK(check_packed(packed.get(), packed_len, &original_size) == PACKED_OK);
    FUZZ_CHECK(original_size == size);
    std::unique_ptr<uint8_t[]> restored(new uint8_t[size]);
    FUZZ_CHECK(restore_packed(packed.get(), packed_len, restored.get(), nullptr) == 1);
    FUZZ_CHECK(std::memcmp(restored.get(), source, size) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    if (len < 2)
        return 0;
    std::unique_ptr<uint8_t[]> source;
    uint32_t size = lay_down(data, len, &source);

    uint32_t bound = compress_bound(size);
    std::unique_ptr<uint8_t[]> stream(new uint8_t[bound]);
    reset_progress();
    uint32_t stream_len = compress_buffer(source.get(), size, stream.get(), bound, record_progress);
    FUZZ_CHECK(stream_len >= 2 && stream_len % 2 == 0 && stream_len <= bound);
    check_progress_after_success();

    // Exactly the stream's length suffices and gives the same stream; a byte
    // less does not, and ASan watches the byte past the short buffer.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[stream_len]);
    FUZZ_CHECK(compress_buffer(source.get(), size, exact.get(), stream_len, nullptr) == stream_len);
    FUZZ_CHECK(std::memcmp(exact.get(), stream.get(), stream_len) == 0);
    std::unique_ptr<uint8_t[]> short_dest(new uint8_t[stream_len - 1]);
    FUZZ_CHECK(compress_buffer(source.get(), size, short_dest.get(), stream_len - 1, nullptr) == 0);

    std::unique_ptr<uint8_t[]> restored(new uint8_t[size]);
    reset_progress();
    FUZZ_CHECK(expand_buffer(restored.get(), size, stream.get(), stream_len, record_progress) == 1);
    check_progress_after_success();
    FUZZ_CHECK(std::memcmp(restored.get(), source.get(), size) == 0);

    if (size <= PACKED_TRY_MAX)
        check_packed_round_trip(source.get(), size, stream.get(), stream_len);
    return 0;
}
