// The stream is a sequence of 16-bit words, high byte first, each filled
// from its most significant bit down. The writer keeps the pending bits in
// the low end of a 64-bit accumulator and lets a word go once 32 bits are
// pending, the upper 16 of them; so it writes the same words at the same
// moments as a writer shifting one bit at a time through 32 bits:
//
//   acc: [63 ...... 32 - room][31 - room ...... 0]
//         already written        pending bits, oldest highest
//
// A word that would not fit in cap bytes is dropped and full is set;
// nothing is ever stored at or past dest + cap. The flush writes its one or
// two last words together or not at all. With a sink the full buffer is
// handed on to it first, and only a sink that refuses it fails the run.
#include "compression/bit_writer.h"

namespace {

// Hands the buffer's bytes on to the sink and empties it; 0 when the sink
// refuses them or the stream's length would pass 32 bits.
int drain_to_sink(BitWriter* writer) {
    if (writer->len > 0xFFFFFFFFu - writer->drained ||
        !writer->sink->write(writer->sink->context, writer->dest, writer->len))
        return 0;
    writer->drained += writer->len;
    writer->len = 0;
    return 1;
}

// Stores `count` bytes (2 or 4) of `words`, high byte first, if they fit.
void emit(BitWriter* writer, uint32_t words, uint32_t count) {
    if (writer->cap - writer->len < count && !writer->full && writer->sink &&
        !drain_to_sink(writer))
        writer->full = 1;
    if (writer->full || writer->cap - writer->len < count) {
        writer->full = 1;
        return;
    }
    uint8_t* out = writer->dest + writer->len;
    for (uint32_t i = 0; i < count; i++)
        out[i] = (uint8_t)(words >> (8 * (count - 1 - i)));
    writer->len += count;
}

}  // namespace

void bit_writer_init(BitWriter* writer, uint8_t* dest, uint32_t cap) {
    *writer = BitWriter{dest, cap, 0, 0, 32, 0, nullptr, 0};
}

void bit_writer_attach_sink(BitWriter* writer, const ByteSink* sink) {
    writer->sink = sink;
}

void put_bits(BitWriter* writer, uint32_t count, uint32_t value) {
    if (count == 0)
        return;
    writer->acc = (writer->acc << count) | (value & ((1u << count) - 1));
    uint32_t pending = 32 - writer->room + count;
    if (pending >= 32) {
        emit(writer, (uint32_t)(writer->acc >> (pending - 16)) & 0xFFFFu, 2);
        pending -= 16;
    }
    writer->room = 32 - pending;
}

void flush_bits(BitWriter* writer) {
    const uint32_t pending = 32 - writer->room;
    if (pending != 0) {
        // Left-align the pending bits in 32, zero-padded below them.
        const uint32_t bits = (uint32_t)(writer->acc << (32 - pending));
        if (pending <= 16)
            emit(writer, bits >> 16, 2);
        else
            emit(writer, bits, 4);
        writer->room = 32;
    }
    if (writer->sink && !writer->full && writer->len != 0 && !drain_to_sink(writer))
        writer->full = 1;
}
