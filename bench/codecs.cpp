// The codec table. Both peers run in their zlib format (with its Adler-32),
// the nearest match to our packed file with its checksum; each call sets up
// and frees its own state, as one call of ours allocates its own tables.
#include "bench/codecs.h"

#include <libdeflate.h>
#include <zlib.h>

#include "compression/packed_file.h"

namespace {

// Our format has no levels, so the level argument is ignored here and in ours_compress. Sizes are
// narrowed to 32 bits and must fit.
size_t ours_bound(int, size_t size) { return packed_capacity((uint32_t)size); }

size_t ours_compress(int, const uint8_t* in, size_t in_len, uint8_t* out, size_t out_cap) {
    return pack_buffer(in, (uint32_t)in_len, out, (uint32_t)out_cap, nullptr);
}

// restore_packed is given no output size, so the size that check_packed reports is compared with
// out_len first; on a mismatch the function returns 0 before out is touched.
int ours_decompress(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len) {
    uint32_t original_size = 0;
    if (check_packed(in, (uint32_t)in_len, &original_size) != PACKED_OK ||
        original_size != out_len)
        return 0;
    return restore_packed(in, (uint32_t)in_len, out, nullptr);
}

size_t zlib_bound(int, size_t size) { return compressBound((uLong)size); }

size_t zlib_compress(int level, const uint8_t* in, size_t in_len, uint8_t* out,
                     size_t out_cap) {
    // compress2 reads this as the room in out and overwrites it with the compressed length.
    uLongf out_len = (uLongf)out_cap;
    if (compress2(out, &out_len, in, (uLong)in_len, level) != Z_OK)
        return 0;
    return out_len;
}

int zlib_decompress(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len) {
    uLongf produced = (uLongf)out_len;
    // uncompress also succeeds when the data is shorter than the buffer, so the produced length is
    // compared too.
    return uncompress(out, &produced, in, (uLong)in_len) == Z_OK && produced == out_len;
}

size_t deflate_bound(int, size_t size) {
    // With a null compressor libdeflate gives a bound that holds for any level, so none has to be
    // allocated just to ask.
    return libdeflate_zlib_compress_bound(nullptr, size);
}

size_t deflate_compress(int level, const uint8_t* in, size_t in_len, uint8_t* out,
                        size_t out_cap) {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
    if (!compressor)
        return 0;
    // Returns 0 when the result does not fit in out_cap, which matches the failure value of the
    // codec record.
    size_t out_len = libdeflate_zlib_compress(compressor, in, in_len, out, out_cap);
    libdeflate_free_compressor(compressor);
    return out_len;
}

int deflate_decompress(const uint8_t* in, size_t in_len, uint8_t* out, size_t out_len) {
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    if (!decompressor)
        return 0;
    // The null last argument tells libdeflate that exactly out_len bytes are expected; a shorter
    // result is then an error, so no separate length check is needed.
    libdeflate_result result =
        libdeflate_zlib_decompress(decompressor, in, in_len, out, out_len, nullptr);
    libdeflate_free_decompressor(decompressor);
    return result == LIBDEFLATE_SUCCESS;
}

// Ours must stay first: the benchmark takes index 0 as the base of its comparisons and as the
// codec for scaling. The names are also lookup keys for the target table, so a renamed entry must
// be renamed there too.
const Codec g_codecs[] = {
    {"morva", 0, ours_bound, ours_compress, ours_decompress},
    {"zlib-6", 6, zlib_bound, zlib_compress, zlib_decompress},
    {"zlib-9", 9, zlib_bound, zlib_compress, zlib_decompress},
    {"libdeflate-6", 6, deflate_bound, deflate_compress, deflate_decompress},
    {"libdeflate-9", 9, deflate_bound, deflate_compress, deflate_decompress},
    {"libdeflate-12", 12, deflate_bound, deflate_compress, deflate_decompress},
};

}  // namespace

const Codec* benchmark_codecs(int* count) {
    *count = (int)(sizeof g_codecs / sizeof g_codecs[0]);
    // The table has static storage, so callers keep the pointer without freeing it.
    return g_codecs;
}
