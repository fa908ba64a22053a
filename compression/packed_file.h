#pragma once
// The packed file in memory: building one from a buffer, checking one, and
// restoring the original from it. No I/O here; the window and the command
// line read and write the files.
#include <cstdint>

#include "common/byte_sink.h"
#include "common/progress.h"

// Why a packed file is refused; PACKED_OK when it is not.
enum PackedCheck {
    PACKED_OK = 0,
    PACKED_TOO_SHORT,      // fewer than the 12 header bytes
    PACKED_BAD_SIGNATURE,  // the first four bytes are not 0B 19 12 12
    PACKED_BAD_CHECKSUM,   // checksum32 of bytes 8.. differs from the field
    PACKED_ZERO_SIZE,      // original_size is 0
};

// The header's fields as the file stores them, before any of them is
// judged (check_packed does that).
struct PackedHeader {
    bool signature_ok;         // the first four bytes are 0B 19 12 12
    uint32_t stored_checksum;  // the checksum field
    uint32_t original_size;    // the size field
    uint32_t stream_length;    // the bytes behind the header
};

// Reads the header of a packed file of `file_len` bytes into *header.
// Returns 1, or 0 when the file is shorter than the header (nothing is
// stored then).
int read_packed_header(const uint8_t* file, uint32_t file_len, PackedHeader* header);

// The checksum that the contents of a packed file of `file_len` bytes (at
// least the header) give, to compare with its stored one.
uint32_t packed_contents_checksum(const uint8_t* file, uint32_t file_len);

// Capacity a packed file of `size` original bytes may need: header plus the
// worst-case stream, capped at the 32-bit range (a stream that still does
// not fit makes pack_buffer fail). 0 for an empty source.
uint32_t packed_capacity(uint32_t size);

// Packs `size` bytes into `dest` (capacity `dest_cap`, normally
// packed_capacity(size)): header and stream. Returns the packed file's
// length, or 0 on failure (empty source, no memory, no room).
uint32_t pack_buffer(const uint8_t* source, uint32_t size, uint8_t* dest,
                     uint32_t dest_cap, ProgressCallback progress);

// Writes the header in front of a stream of `stream_len` bytes that stands
// at dest + PACKED_HEADER_SIZE, made from `size` source bytes. Returns the
// packed file's length, or 0 when stream_len is 0 (a failed run).
uint32_t seal_packed(uint8_t* dest, uint32_t size, uint32_t stream_len);

// A packed file made as its stream is produced: `sink` receives the
// stream's bytes (the file from PACKED_HEADER_SIZE on) while the header's
// checksum is kept up to date; the header comes last, when it is known.
struct PackedStream {
    ByteSink sink;       // the one to give the compressor: counts, then forwards
    const ByteSink* to;  // where the stream's bytes go
    uint32_t checksum;   // checksum32 of the size field and the stream so far
    uint32_t stream_len;
};

// Starts a packed file of `size` original bytes whose stream goes to `to`.
void packed_stream_open(PackedStream* packed, uint32_t size, const ByteSink* to);
// Writes the 12 header bytes for the stream the sink has passed on, once
// it is complete.
void packed_stream_header(const PackedStream* packed, uint32_t size,
                          uint8_t* header);

// pack_buffer with the stream handed to `to` as it is produced, through
// `buffer` (`buffer_size` bytes, 4 or more), and the header, which comes
// last, stored in the 12 bytes at `header`: together the same bytes as
// pack_buffer's.
// Returns the packed file's length, or 0 on failure (empty source, no
// memory, the sink refused bytes, a file of 4 GiB or more).
uint32_t pack_to_sink(const uint8_t* source, uint32_t size, uint8_t* buffer,
                      uint32_t buffer_size, const ByteSink* to,
                      uint8_t* header, ProgressCallback progress);

// Checks header and checksum of a packed file of `file_len` bytes. On
// PACKED_OK stores the original size in *original_size (when given).
PackedCheck check_packed(const uint8_t* file, uint32_t file_len,
                         uint32_t* original_size);

// Restores a packed file that check_packed accepted into `dest`, which
// holds at least its original size. Returns 1, or 0 when the stream is
// damaged.
int restore_packed(const uint8_t* file, uint32_t file_len, uint8_t* dest,
                   ProgressCallback progress);

// restore_packed with the original handed to `sink` in chunks as it is
// produced, through `window` (`window_size` bytes, at least
// SINK_WINDOW_MIN; see expand_to_sink); a null sink only checks. Returns 1,
// or 0 when the stream is damaged or the sink refused bytes.
int restore_packed_to_sink(const uint8_t* file, uint32_t file_len, uint8_t* window,
                           uint32_t window_size, const ByteSink* sink,
                           ProgressCallback progress);

// restore_packed_to_sink that on success also stores in *trailing how many
// bytes of the file come after the stream's last word (words the restore
// never needed, an odd last byte): 0 in every file pack_buffer makes.
int restore_packed_measured(const uint8_t* file, uint32_t file_len, uint8_t* window,
                            uint32_t window_size, const ByteSink* sink,
                            ProgressCallback progress, uint32_t* trailing);
