#pragma once
// Test data: random and structured buffers from a seed, and a table of the
// generators, shared by the tests that compare compressors.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using Bytes = std::vector<uint8_t>;

namespace test_data {

inline uint32_t next_random(uint32_t* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return *seed >> 8;
}

inline Bytes random_block(uint32_t n, uint32_t seed) {
    Bytes out(n);
    for (uint8_t& byte : out)
        byte = (uint8_t)next_random(&seed);
    return out;
}

// Words over a small alphabet: long chains, short matches, many ties.
inline Bytes words(uint32_t n, uint32_t seed) {
    static const char* const vocabulary[] = {"the ", "then ", "they ", "them ", "a ",
                                             "an ",  "and ",  "\r\n",   "th",   "e"};
    Bytes out;
    while (out.size() < n) {
        const char* word = vocabulary[next_random(&seed) % 10];
        out.insert(out.end(), word, word + std::strlen(word));
    }
    out.resize(n);
    return out;
}

// Runs of one byte, of every length up to a few thousand.
inline Bytes runs(uint32_t n, uint32_t seed) {
    Bytes out;
    while (out.size() < n) {
        uint32_t r = next_random(&seed);
        out.insert(out.end(), 1 + r % 2000, (uint8_t)(r >> 16 & 3));
    }
    out.resize(n);
    return out;
}

// A random block repeated at period `period`, with a few bytes changed in
// each copy: matches at exactly that distance, around the reach limits.
inline Bytes periodic(uint32_t n, uint32_t period, uint32_t seed) {
    Bytes out = random_block(period, seed);
    while (out.size() < n) {
        out.push_back(out[out.size() - period]);
        if (next_random(&seed) % 700 == 0)
            out.back() ^= 0x5A;
    }
    out.resize(n);
    return out;
}

// A mixture: text, a run, random bytes, and copies of earlier stretches at
// random distances up to 70000.
inline Bytes mixture(uint32_t n, uint32_t seed) {
    Bytes out;
    while (out.size() < n) {
        uint32_t kind = next_random(&seed) % 4;
        uint32_t len = 1 + next_random(&seed) % 900;
        if (kind == 0) {
            Bytes text = words(len, seed);
            out.insert(out.end(), text.begin(), text.end());
        } else if (kind == 1) {
            out.insert(out.end(), len, (uint8_t)next_random(&seed));
        } else if (kind == 2 || out.size() < 100) {
            Bytes noise = random_block(len % 40 + 1, seed);
            out.insert(out.end(), noise.begin(), noise.end());
        } else {
            uint32_t distance = 1 + next_random(&seed) % std::min<uint32_t>(70000, (uint32_t)out.size());
            for (uint32_t k = 0; k < len; k++)
                out.push_back(out[out.size() - distance]);
        }
    }
    out.resize(n);
    return out;
}

// Stretches of random bytes and of repeats in turn, each `stretch` bytes
// or a little more: the repeats copy bytes from 1000 to 65535 back (into
// the random stretch before them, at first), with a byte changed now and
// then, so that matches reach across every change of kind.
inline Bytes stretches(uint32_t n, uint32_t stretch, uint32_t seed) {
    Bytes out;
    for (uint32_t k = 0; out.size() < n; k++) {
        const uint32_t len = stretch + next_random(&seed) % (stretch / 4 + 1);
        if (k % 2 == 0 || out.size() < 65535) {
            const Bytes noise = random_block(len, seed + k);
            out.insert(out.end(), noise.begin(), noise.end());
            continue;
        }
        uint32_t distance = 1000 + next_random(&seed) % 64536;
        for (uint32_t i = 0; i < len; i++) {
            if (next_random(&seed) % 4096 == 0)
                distance = 1000 + next_random(&seed) % 64536;
            out.push_back(out[out.size() - distance]);
            if (next_random(&seed) % 300 == 0)
                out.back() ^= 0x33;
        }
    }
    out.resize(n);
    return out;
}

struct Generator {
    const char* name;
    std::function<Bytes(uint32_t n, uint32_t seed)> make;
};

inline const Generator generators[] = {
    {"random", random_block},
    {"words", words},
    {"runs", runs},
    {"zeros", [](uint32_t n, uint32_t) { return Bytes(n, 0); }},
    {"period 3", [](uint32_t n, uint32_t s) { return periodic(n, 3, s); }},
    {"period 1000", [](uint32_t n, uint32_t s) { return periodic(n, 1000, s); }},
    {"mixture", mixture},
};

}  // namespace test_data
