// Writes the small seed corpora of the fuzz targets: the worked streams of
// the format, packed files of a few kinds, texts for the Base64 decoder and
// buffers for the round trip. Run as: make_seeds DIR (creates DIR/expand,
// DIR/packed, DIR/round_trip and DIR/base64, which must exist).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "compression/compressor.h"
#include "compression/format_constants.h"
#include "compression/packed_file.h"
#include "fuzz/fuzz_support.h"
#include "tests/fixtures/worked_bytes.h"

namespace {

typedef std::vector<uint8_t> Bytes;

std::string g_root;
int g_written = 0;

bool write_seed(const char* folder, const char* name, const Bytes& bytes) {
    std::string path = g_root + "/" + folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    g_written += ok;
    return ok;
}

Bytes text_bytes(const char* text) { return Bytes(text, text + std::strlen(text)); }

// Deterministic noise: the same seeds on every machine.
Bytes noise(uint32_t n, uint32_t seed) {
    Bytes out(n);
    for (uint32_t i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        out[i] = (uint8_t)(seed >> 24);
    }
    return out;
}

// Lines of a script with small changes: matches near and far, over 128 KiB.
Bytes script_like(uint32_t n) {
    Bytes out;
    char line[64];
    for (uint32_t i = 0; out.size() < n; i++) {
        int len = std::snprintf(line, sizeof line, "SEND 0x%02X ; step %u\r\nTEXT %u,%u\r\n",
                                (unsigned)(i * 7 & 0xFF), (unsigned)i, (unsigned)(i % 40), (unsigned)(i % 25));
        out.insert(out.end(), line, line + len);
    }
    out.resize(n);
    return out;
}

Bytes stream_of(const Bytes& source) {
    Bytes stream(compress_bound((uint32_t)source.size()));
    uint32_t len = compress_buffer(source.data(), (uint32_t)source.size(), stream.data(),
                                   (uint32_t)stream.size(), nullptr);
    stream.resize(len);
    return stream;
}

Bytes packed_of(const Bytes& source) {
    Bytes file(packed_capacity((uint32_t)source.size()));
    uint32_t len = pack_buffer(source.data(), (uint32_t)source.size(), file.data(),
                               (uint32_t)file.size(), nullptr);
    file.resize(len);
    return file;
}

// Appends bytes to `input` until it falls in the fuzz targets' large share.
Bytes in_large_share(Bytes input) {
    input.push_back(0);
    while (!fuzz_large_share(input.data(), input.size()))
        input.back()++;
    return input;
}

// The expand target's input: the word for `size`, then the stream. Where
// the input falls in the wrong share for its word (or a size beyond the
// small share's wants the large one), one byte more behind the stream
// moves it: the decoder never reads an odd last byte.
Bytes sized_stream(uint32_t size, const Bytes& stream) {
    for (int pad = -1; pad < 256; pad++) {
        for (bool large : {false, true}) {
            if (!large && size > FUZZ_SMALL_OUTPUT)
                continue;
            Bytes out(4);
            store_le32(out.data(), large ? size : fuzz_small_size_word(size));
            out.insert(out.end(), stream.begin(), stream.end());
            if (pad >= 0)
                out.push_back((uint8_t)pad);
            if (fuzz_large_share(out.data(), out.size()) == large)
                return out;
        }
    }
    return {};  // not reached: one of the 257 tails falls in either share
}

Bytes with_control(uint8_t control, const Bytes& body) {
    Bytes out(1, control);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

bool write_expand_seeds() {
    const Bytes& abc_match = worked::ABC_MATCH;
    Bytes text = text_bytes("LOGO 0x00FF00\r\nSEND 0x41\r\nSEND 0x41\r\nTEXT 10,20\r\n");
    Bytes run(600, 0x61);
    Bytes random = noise(1000, 7);
    Bytes script = script_like(150000);
    return write_seed("expand", "abc_match", sized_stream(9, abc_match)) &&
           write_seed("expand", "match_past_size", sized_stream(8, abc_match)) &&
           write_seed("expand", "stream_cut", sized_stream(9, Bytes(abc_match.begin(), abc_match.begin() + 4))) &&
           write_seed("expand", "literal_41", sized_stream(1, worked::LITERAL_41)) &&
           write_seed("expand", "literal_00", sized_stream(1, worked::LITERAL_00)) &&
           write_seed("expand", "longest_farthest", sized_stream(514, worked::LONGEST_FARTHEST)) &&
           write_seed("expand", "first_rebuild", sized_stream(74, worked::first_rebuild())) &&
           write_seed("expand", "text", sized_stream((uint32_t)text.size(), stream_of(text))) &&
           write_seed("expand", "run_600", sized_stream(600, stream_of(run))) &&
           write_seed("expand", "noise", sized_stream(1000, stream_of(random))) &&
           write_seed("expand", "script_wrap", sized_stream(150000, stream_of(script)));
}

bool write_packed_seeds() {
    Bytes bad_signature = worked::ABC_PACKED;
    bad_signature[0] ^= 1;
    // Header only, checksum right: size 5 with no stream behind it.
    Bytes header_only(PACKED_HEADER_SIZE);
    store_le32(header_only.data(), PACKED_SIGNATURE);
    store_le32(header_only.data() + PACKED_SIZE_OFFSET, 5);
    store_le32(header_only.data() + PACKED_CHECKSUM_OFFSET,
               packed_contents_checksum(header_only.data(), PACKED_HEADER_SIZE));
    return write_seed("packed", "abc", worked::ABC_PACKED) &&
           write_seed("packed", "bad_signature", bad_signature) &&
           write_seed("packed", "header_only", header_only) &&
           write_seed("packed", "zero_size", worked::ZERO_SIZE_PACKED) &&
           write_seed("packed", "text", packed_of(text_bytes("TEXT 1,2\r\nTEXT 3,4\r\nTEXT 1,2\r\n"))) &&
           write_seed("packed", "run_600", packed_of(Bytes(600, 0x61))) &&
           write_seed("packed", "noise", packed_of(noise(1000, 11))) &&
           write_seed("packed", "script_wrap", packed_of(script_like(200000)));
}

bool write_round_trip_seeds() {
    return write_seed("round_trip", "text", with_control(0, text_bytes("xabcyzbcdefgabcdefgh abcXbcdeYabcdeZZZZ"))) &&
           write_seed("round_trip", "run_600", with_control(0, Bytes(600, 0x61))) &&
           write_seed("round_trip", "noise", with_control(1, noise(256, 3))) &&
           write_seed("round_trip", "tiled_noise", in_large_share(with_control(0xFF, noise(2000, 5)))) &&
           write_seed("round_trip", "tiled_script", in_large_share(with_control(0x40, script_like(4000))));
}

bool write_base64_seeds() {
    const char* texts[] = {"QUE=QUE=", "QUE,", "AAAA", "YWJj", "hJ2YkB==", "YQBi",
                           "////++++", "=A==", "a b\tc\x80\xff", "TWFu\xd6\xd0\xce\xc4"};
    char name[16];
    for (int i = 0; i < (int)(sizeof texts / sizeof texts[0]); i++) {
        std::snprintf(name, sizeof name, "text_%d", i);
        if (!write_seed("base64", name, text_bytes(texts[i])))
            return false;
    }
    return write_seed("base64", "noise", noise(192, 9));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds DIR\n");
        return 2;
    }
    g_root = argv[1];
    if (!write_expand_seeds() || !write_packed_seeds() || !write_round_trip_seeds() ||
        !write_base64_seeds()) {
        std::fprintf(stderr, "make_seeds: cannot write the seeds under %s\n", argv[1]);
        return 1;
    }
    std::printf("make_seeds: %d seed files under %s\n", g_written, argv[1]);
    return 0;
}
