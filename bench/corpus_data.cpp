// The generated files of the benchmark corpus: random bytes, log lines and
// the worst case of the compressor's hash chains.
//
// Every byte comes from one fixed-seed generator (PCG32: a 64-bit linear
// congruential state, output by a xorshift and a rotation chosen by the top
// bits), so each file is the same on every machine, compiler and C library:
// only unsigned integer arithmetic of fixed width decides the output, and
// text is formatted by hand rather than by printf.
//
// The log file resembles a service log: a timestamp that only moves
// forward, a few levels, hosts and paths drawn with uneven weights, numbers
// that vary from line to line. The chain file is made of a few words that
// all begin with the same three bytes, in random order: every word start
// lands in one hash chain, which grows to tens of thousands of candidates,
// while the matches found stay short (about twenty bytes), so the search
// walks its chain to the limit at almost every position.
//
// Usage: corpus_data random|logs|chains BYTES > FILE
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Pcg32 {
    uint64_t state;
    uint64_t increment;
};

Pcg32 seeded(uint64_t seed, uint64_t stream) {
    Pcg32 rng = {0, (stream << 1) | 1};
    rng.state = rng.state * 6364136223846793005ull + rng.increment;
    rng.state += seed;
    rng.state = rng.state * 6364136223846793005ull + rng.increment;
    return rng;
}

uint32_t next(Pcg32* rng) {
    const uint64_t old = rng->state;
    rng->state = old * 6364136223846793005ull + rng->increment;
    const uint32_t shifted = (uint32_t)(((old >> 18) ^ old) >> 27);
    const uint32_t rotation = (uint32_t)(old >> 59);
    return (shifted >> rotation) | (shifted << ((32 - rotation) & 31));
}

// A number in [0, n): the high half of a 32 x 32 product, unbiased enough
// for test data and the same everywhere.
uint32_t below(Pcg32* rng, uint32_t n) {
    return (uint32_t)(((uint64_t)next(rng) * n) >> 32);
}

void append_number(std::string* text, uint64_t value, int width, char fill) {
    char digits[24];
    int count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value);
    for (int pad = count; pad < width; pad++)
        text->push_back(fill);
    while (count)
        text->push_back(digits[--count]);
}

void append_hex(std::string* text, uint32_t value, int digits) {
    static const char hex[] = "0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        text->push_back(hex[(value >> shift) & 15]);
}

// Writes the first `remaining` bytes of text; returns the bytes still due.
long emit(const std::string& text, long remaining) {
    const size_t count = text.size() < (size_t)remaining ? text.size() : (size_t)remaining;
    std::fwrite(text.data(), 1, count, stdout);
    return remaining - (long)count;
}

void random_bytes(long remaining) {
    Pcg32 rng = seeded(0x6D6F727661ull, 1);
    std::string block;
    while (remaining > 0) {
        block.clear();
        for (int i = 0; i < 1024; i++) {
            const uint32_t word = next(&rng);
            for (int b = 0; b < 4; b++)
                block.push_back((char)(word >> (8 * b)));
        }
        remaining = emit(block, remaining);
    }
}

void log_lines(long remaining) {
    static const char* const levels[] = {"info", "info", "info", "info", "info",
                                         "info", "info", "debug", "warn", "error"};
    static const char* const hosts[] = {"edge-01", "edge-02", "edge-03", "store-a", "store-b"};
    static const char* const actions[] = {"GET /catalog/item/", "GET /catalog/item/",
                                          "GET /account/",      "POST /cart/",
                                          "GET /search?term=",  "PUT /account/settings/",
                                          "GET /ping"};
    static const char* const results[] = {"ok", "ok", "ok", "ok", "ok", "ok",
                                          "not-modified", "missing", "refused", "failed"};
    Pcg32 rng = seeded(0x1065ull, 2);
    uint64_t millis = 0;  // since 08:00:00.000
    uint32_t request = 0x5a000000u;
    std::string line;
    while (remaining > 0) {
        millis += 1 + below(&rng, 60);
        const uint64_t seconds = millis / 1000 + 8 * 3600;
        line = "2026-03-14 ";
        append_number(&line, seconds / 3600 % 24, 2, '0');
        line += ':';
        append_number(&line, seconds / 60 % 60, 2, '0');
        line += ':';
        append_number(&line, seconds % 60, 2, '0');
        line += '.';
        append_number(&line, millis % 1000, 3, '0');
        line += ' ';
        line += hosts[below(&rng, 5)];
        line += " shopd[";
        append_number(&line, 4100 + below(&rng, 8), 0, ' ');
        line += "] ";
        const char* level = levels[below(&rng, 10)];
        line += level;
        line.append(6 - std::strlen(level), ' ');
        const uint32_t action = below(&rng, 7);
        line += actions[action];
        if (action < 3)
            append_number(&line, below(&rng, 40000), 0, ' ');
        else if (action == 4)
            append_number(&line, below(&rng, 300), 0, ' ');
        line += " -> ";
        line += results[below(&rng, 10)];
        line += " size=";
        append_number(&line, 120 + below(&rng, 12000), 0, ' ');
        line += " took=";
        append_number(&line, 1 + below(&rng, 250), 0, ' ');
        line += "ms id=";
        append_hex(&line, request++, 8);
        line += '\n';
        remaining = emit(line, remaining);
    }
}

void chain_words(long remaining) {
    static const char* const words[] = {"pro ",   "prop ",  "prow ",  "prod ",
                                        "prom ",  "prone ", "probe ", "prose "};
    Pcg32 rng = seeded(0xC4A175ull, 3);
    std::string text;
    while (remaining > 0) {
        text.clear();
        for (int i = 0; i < 512; i++)
            text += words[below(&rng, 8)];
        remaining = emit(text, remaining);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long bytes = argc == 3 ? std::atol(argv[2]) : 0;
    if (bytes <= 0) {
        std::fprintf(stderr, "usage: corpus_data random|logs|chains BYTES\n");
        return 2;
    }
    const std::string kind = argv[1];
    if (kind == "random")
        random_bytes(bytes);
    else if (kind == "logs")
        log_lines(bytes);
    else if (kind == "chains")
        chain_words(bytes);
    else {
        std::fprintf(stderr, "corpus_data: unknown kind %s\n", argv[1]);
        return 2;
    }
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
