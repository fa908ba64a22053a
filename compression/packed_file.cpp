// The packed file: a 12-byte header (signature, checksum, original size,
// all little-endian) and the compressed stream behind it. The checksum
// covers the size field and the stream, not the signature nor itself.
#include "compression/packed_file.h"

#include "common/bytes.h"
#include "common/checksum.h"
#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "compression/format_constants.h"

uint32_t packed_capacity(uint32_t size) {
    if (size == 0)
        return 0;
    // compress_bound is capped so that this sum stays within 32 bits.
    return PACKED_HEADER_SIZE + compress_bound(size);
}

uint32_t pack_buffer(const uint8_t* source, uint32_t size, uint8_t* dest,
                     uint32_t dest_cap, ProgressCallback progress) {
    if (dest == nullptr || dest_cap < PACKED_HEADER_SIZE)
        return 0;
    const uint32_t stream_len = compress_buffer(source, size, dest + PACKED_HEADER_SIZE,
                                                dest_cap - PACKED_HEADER_SIZE, progress);
    return seal_packed(dest, size, stream_len);
}

uint32_t seal_packed(uint8_t* dest, uint32_t size, uint32_t stream_len) {
    if (stream_len == 0)
        return 0;
    store_le32(dest, PACKED_SIGNATURE);
    store_le32(dest + PACKED_SIZE_OFFSET, size);
    store_le32(dest + PACKED_CHECKSUM_OFFSET,
               checksum32(dest + PACKED_SIZE_OFFSET, stream_len + 4));
    return PACKED_HEADER_SIZE + stream_len;
}

PackedCheck check_packed(const uint8_t* file, uint32_t file_len, uint32_t* original_size) {
    if (file == nullptr || file_len < PACKED_HEADER_SIZE)
        return PACKED_TOO_SHORT;
    if (load_le32(file) != PACKED_SIGNATURE)
        return PACKED_BAD_SIGNATURE;
    if (checksum32(file + PACKED_SIZE_OFFSET, file_len - PACKED_SIZE_OFFSET) !=
        load_le32(file + PACKED_CHECKSUM_OFFSET))
        return PACKED_BAD_CHECKSUM;
    const uint32_t size = load_le32(file + PACKED_SIZE_OFFSET);
    if (size == 0)
        return PACKED_ZERO_SIZE;
    if (original_size)
        *original_size = size;
    return PACKED_OK;
}

int restore_packed(const uint8_t* file, uint32_t file_len, uint8_t* dest,
                   ProgressCallback progress) {
    if (file == nullptr || file_len < PACKED_HEADER_SIZE)
        return 0;
    return expand_buffer(dest, load_le32(file + PACKED_SIZE_OFFSET), file + PACKED_HEADER_SIZE,
                         file_len - PACKED_HEADER_SIZE, progress);
}
