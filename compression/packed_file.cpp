// The packed file: the header that format_constants.h draws, and the
// compressed stream behind it.
#include "compression/packed_file.h"

#include "common/bytes.h"
#include "common/checksum.h"
#include "compression/compressor.h"
#include "compression/decompressor.h"
#include "compression/format_constants.h"

// An empty source gets 0 rather than the size of a bare header, in line with check_packed, which
// turns down a header that names zero original bytes.
uint32_t packed_capacity(uint32_t size) {
    if (size == 0)
        return 0;
    // compress_bound is capped so that this sum stays within 32 bits.
    return PACKED_HEADER_SIZE + compress_bound(size);
}

uint32_t pack_buffer(const uint8_t* source, uint32_t size, uint8_t* dest,
                     uint32_t dest_cap, ProgressCallback progress) {
    // Tested before the subtraction below, which would wrap to a huge capacity if dest_cap were
    // smaller than the header.
    if (dest == nullptr || dest_cap < PACKED_HEADER_SIZE)
        return 0;
    // The stream goes straight to its final place behind a gap for the header, so nothing is moved
    // afterwards. A result of 0 needs no test here, since seal_packed passes it on as 0.
    const uint32_t stream_len = compress_buffer(source, size, dest + PACKED_HEADER_SIZE,
                                                dest_cap - PACKED_HEADER_SIZE, progress);
    return seal_packed(dest, size, stream_len);
}

namespace {

void store_packed_header(uint8_t* header, uint32_t size, uint32_t checksum) {
    store_le32(header, PACKED_SIGNATURE);
    store_le32(header + PACKED_CHECKSUM_OFFSET, checksum);
    store_le32(header + PACKED_SIZE_OFFSET, size);
}

// The ByteSink callback between the compressor and the caller's sink. Checksum and length advance
// before the write, so after a refused write they count bytes the sink did not take, and the
// record is of no further use.
int count_and_forward(void* context, const uint8_t* data, uint32_t size) {
    PackedStream* packed = (PackedStream*)context;
    // The file's length must stay within 32 bits.
    if (size > 0xFFFFFFFFu - PACKED_HEADER_SIZE - packed->stream_len)
        return 0;
    packed->checksum = checksum32_update(packed->checksum, data, size);
    packed->stream_len += size;
    return packed->to->write(packed->to->context, data, size);
}

}  // namespace

// The inner sink's context is the record's own address, so the record must stay where it is, and
// `to` must stay alive, until the last write.
void packed_stream_open(PackedStream* packed, uint32_t size, const ByteSink* to) {
    uint8_t size_field[sizeof(uint32_t)];
    store_le32(size_field, size);
    packed->sink = {count_and_forward, packed};
    packed->to = to;
    // Seeding with the size field's little-endian bytes and then adding the stream gives
    // seal_packed's checksum without holding the file in memory, as long as the checked range is
    // that field followed directly by the stream.
    packed->checksum = checksum32(size_field, sizeof size_field);
    packed->stream_len = 0;
}

// Call it after the last stream byte, as the checksum is complete only then, and with the `size`
// given to packed_stream_open, which is already in the checksum.
void packed_stream_header(const PackedStream* packed, uint32_t size,
                          uint8_t* header) {
    store_packed_header(header, size, packed->checksum);
}

// Only the stream reaches `to`. The header is handed back separately, to be put in front of it,
// and is filled only on success.
uint32_t pack_to_sink(const uint8_t* source, uint32_t size, uint8_t* buffer,
                      uint32_t buffer_size, const ByteSink* to,
                      uint8_t* header, ProgressCallback progress) {
    PackedStream packed;
    packed_stream_open(&packed, size, to);
    if (compress_to_sink(source, size, buffer, buffer_size, &packed.sink, progress) == 0)
        return 0;
    packed_stream_header(&packed, size, header);
    return PACKED_HEADER_SIZE + packed.stream_len;
}

uint32_t seal_packed(uint8_t* dest, uint32_t size, uint32_t stream_len) {
    if (stream_len == 0)
        return 0;
    const uint32_t file_len = PACKED_HEADER_SIZE + stream_len;
    store_le32(dest + PACKED_SIZE_OFFSET, size);  // the checksum covers it
    store_packed_header(dest, size, packed_contents_checksum(dest, file_len));
    return file_len;
}

// Splits the fields without judging them: a wrong signature still returns 1, with signature_ok at
// 0. A file of exactly the header's length gives a stream_length of 0.
int read_packed_header(const uint8_t* file, uint32_t file_len, PackedHeader* header) {
    if (file == nullptr || file_len < PACKED_HEADER_SIZE)
        return 0;
    header->signature_ok = load_le32(file) == PACKED_SIGNATURE;
    header->stored_checksum = load_le32(file + PACKED_CHECKSUM_OFFSET);
    header->original_size = load_le32(file + PACKED_SIZE_OFFSET);
    header->stream_length = file_len - PACKED_HEADER_SIZE;
    return 1;
}

// file_len must be at least PACKED_CHECKED_FROM, or the subtraction wraps.
uint32_t packed_contents_checksum(const uint8_t* file, uint32_t file_len) {
    return checksum32(file + PACKED_CHECKED_FROM, file_len - PACKED_CHECKED_FROM);
}

// The cheap tests come first, so a file of another kind is reported by its signature without a
// pass over its contents. original_size may be null and is written only with PACKED_OK.
PackedCheck check_packed(const uint8_t* file, uint32_t file_len, uint32_t* original_size) {
    PackedHeader header;
    if (!read_packed_header(file, file_len, &header))
        return PACKED_TOO_SHORT;
    if (!header.signature_ok)
        return PACKED_BAD_SIGNATURE;
    if (packed_contents_checksum(file, file_len) != header.stored_checksum)
        return PACKED_BAD_CHECKSUM;
    if (header.original_size == 0)
        return PACKED_ZERO_SIZE;
    if (original_size)
        *original_size = header.original_size;
    return PACKED_OK;
}

// Judges neither signature nor checksum; check_packed does that. *trailing is set only on success:
// a stream_length of 100 with 97 bytes used gives 3.
int restore_packed_measured(const uint8_t* file, uint32_t file_len, uint8_t* window,
                            uint32_t window_size, const ByteSink* sink,
                            ProgressCallback progress, uint32_t* trailing) {
    PackedHeader header;
    if (!read_packed_header(file, file_len, &header))
        return 0;
    uint32_t used = 0;
    const int ok = expand_to_sink_measured(window, window_size, header.original_size,
                                           file + PACKED_HEADER_SIZE, header.stream_length, sink,
                                           progress, &used);
    if (ok)
        *trailing = header.stream_length - used;
    return ok;
}

int restore_packed_to_sink(const uint8_t* file, uint32_t file_len, uint8_t* window,
                           uint32_t window_size, const ByteSink* sink,
                           ProgressCallback progress) {
    uint32_t trailing = 0;
    return restore_packed_measured(file, file_len, window, window_size, sink, progress,
                                   &trailing);
}

// dest needs room for the original size named in the header, which check_packed reports.
int restore_packed(const uint8_t* file, uint32_t file_len, uint8_t* dest,
                   ProgressCallback progress) {
    PackedHeader header;
    if (!read_packed_header(file, file_len, &header))
        return 0;
    return expand_buffer(dest, header.original_size, file + PACKED_HEADER_SIZE,
                         header.stream_length, progress);
}
