#pragma once
// The stream's bit writer: 16-bit words, high byte first, each filled from
// its most significant bit down, stored into a buffer of fixed capacity.
#include <cstdint>

#include "common/byte_sink.h"

struct BitWriter {
    uint8_t* dest;
    uint32_t cap;   // bytes dest may take
    uint32_t len;   // bytes stored so far
    // acc holds 32 - room pending bits in its low end (16 to 31 of them
    // once the first word is out); each word goes out when 32 are pending,
    // as the upper 16 of them.
    uint64_t acc;
    uint32_t room;
    // Set when a word did not fit in cap bytes (or a sink refused the
    // buffer); the word is dropped and everything after it too.
    uint32_t full;
    // With a sink, dest is a buffer that is handed on to it whenever a
    // word does not fit, and starts again at its front; `drained` counts
    // the stream bytes handed on so far.
    const ByteSink* sink;
    uint32_t drained;
};

// Starts an empty stream into dest, which may take `cap` bytes.
void bit_writer_init(BitWriter* writer, uint8_t* dest, uint32_t cap);
// From now on dest is only a buffer (cap at least 4) whose bytes go on to
// `sink` as it fills. Set before the first bits.
void bit_writer_attach_sink(BitWriter* writer, const ByteSink* sink);

// Appends the low `count` bits (0..16) of `value`, most significant first.
void put_bits(BitWriter* writer, uint32_t count, uint32_t value);

// Writes out the pending bits, the last word padded with zero bits, and
// with a sink hands on what the buffer still holds. Called once, after the
// last token.
void flush_bits(BitWriter* writer);

// Stream bytes written so far, those handed on to a sink included.
inline uint32_t bits_written(const BitWriter* writer) {
    return writer->drained + writer->len;
}

// 1 once a word has been dropped for want of room: the stream is lost.
inline uint32_t bits_overflowed(const BitWriter* writer) {
    return writer->full;
}

// 1 when no bits are pending (a flush has nothing left to write).
inline uint32_t bits_flushed(const BitWriter* writer) {
    return writer->room == 32;
}
