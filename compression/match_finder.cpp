// Hash chains keyed by the next three bytes, and the longest-match search.
//
// Every position enters the chain of its hash at the head, so chains run
// newest first. A chain is a head per hash plus one link per position (the
// distance back to the next older one, in 16 bits), kept modulo 65536: a
// search at p only follows positions no older than its reach (p - 65534 at
// the coding position, one more for the search one byte later), and stops
// at the first older one, before any link it reads could have been reused
// by a position 65536 later.
//
// The result is the same as comparing every candidate in full: the longest
// match, and among equally long ones the newest, since only a strictly
// longer candidate replaces the best. What makes it fast:
// - a candidate can only beat the best length b if it agrees with p on all
//   bytes up to b; one 32-bit compare of the bytes b - 3 .. b (or, before
//   any match, of the first three) rejects nearly every candidate at once;
// - candidates are compared in the source itself, eight bytes at a time,
//   the first difference found from the XOR's lowest set bit;
// - the walk ends as soon as the best reaches the longest possible match
//   (514 bytes, or the end of the source), which no candidate can beat;
// - the search one byte later only has to find matches of at least the
//   first match's length + 2, since nothing shorter can win there;
// - chains on longer keys: every position also enters chains keyed by its
//   next 5, 8, 12 and 20 bytes. All candidates that match at least K bytes
//   share the K-byte chain, so the longest match, if it is K bytes or
//   more, and the newest of that length, are found by walking that chain
//   alone, past far fewer candidates. The search walks the longest keys
//   first; a chain that yields nothing of its key's length proves that no
//   match is that long, which caps the walks below it. The three-byte chain
//   is walked only when no longer key could hold the answer;
// - unless that chain (the base: the longest key no longer than the match
//   sought) holds only a few positions in reach. It alone holds every
//   candidate, so walking it alone gives the same answer; on data with
//   few repeats (random bytes, where most chains hold one position or
//   none) this spares the walks of the longer keys;
// - the longer keys are kept only while they pay. The three-byte chain
//   alone always gives the answer, so while its walks stay cheap (random
//   bytes) positions enter it alone and searches walk it alone. Once walks
//   grow costly the longer keys are switched on: their chains are emptied
//   and the last 65535 positions entered, as if kept all along (no search
//   reaches further); they go off again after a long stretch of short base
//   chains. What is kept decides only the speed, never a result, so a
//   parse begun anywhere, on any thread, gets the same matches;
// - while they are off, a search screens the two newest candidates (both
//   in the head's cache line) with no branch on their bytes, and walks
//   only when that cannot rule out a match; the three-byte chains have
//   four heads per position in reach (2^18 from 64 KiB of source on), so
//   that on random bytes few hold more than one position.
//   The work of the longer keys and of a full walk is kept in functions
//   of their own, out of that short path, which then saves and restores
//   few registers;
// - a walk is bound by the latency of its link loads, so the three-byte
//   chain keeps the link of its newest position beside the head, in the
//   same cache line, and every walk loads the next link before it compares
//   the current candidate.
#include "compression/match_finder.h"

#include "common/bytes.h"
#include "common/compiler.h"
#include "compression/engine_tables.h"
#include "compression/format_constants.h"

namespace {

// Marks an empty chain in heads: no position is this large.
constexpr uint32_t NO_POSITION = 0xFFFFFFFFu;
// The chains come in levels, each keyed by a hash of the next CHAIN_KEY[k]
// bytes.
constexpr uint32_t CHAIN_LEVELS = 5;
constexpr uint32_t CHAIN_KEY[CHAIN_LEVELS] = {3, 5, 8, 12, 20};
// links is indexed by position modulo this (a power of two above the 65535
// positions a search can reach). For level k, heads[head_slot(k, h)] is
// the newest position with hash h, and q - links[k * LINK_COUNT + (q &
// LINK_MASK)] the next older one with the hash of q.
constexpr uint32_t LINK_COUNT = 65536;
constexpr uint32_t LINK_MASK = LINK_COUNT - 1;
// Links are distances, 16 bits each. A search at s reaches no further
// back than s - 65535, and every position it follows lies below s, so a
// distance of 65535 or more always leads out of reach: such distances are
// stored as 65535. Below 65535 positions, q - distance reproduces an empty
// head (NO_POSITION) exactly.
constexpr uint32_t MAX_LINK = 65535;
// heads holds the longer levels first, one word per hash, then level 0 as
// pairs (newest position, its link) so that a walk of the three-byte chain
// reads its first link from the head's own cache line.
constexpr uint32_t LONG_HEAD_WORDS = (CHAIN_LEVELS - 1) * HASH_SIZE;
// The three-byte chains have four heads per position a search can reach,
// up to 2^18 (a chain of random bytes then holds a quarter of a position
// in reach on average); at least 2^10.
constexpr uint32_t MIN_BASE_BITS = 10;
constexpr uint32_t MAX_BASE_BITS = 18;

inline uint32_t base_hash_bits(uint32_t size) {
    const uint32_t reach = size < LINK_COUNT ? size : LINK_COUNT;
    uint32_t bits = MIN_BASE_BITS;
    while (bits < MAX_BASE_BITS && (1u << bits) < 4 * reach)
        bits++;
    return bits;
}

inline uint32_t head_words(uint32_t base_bits) {
    return LONG_HEAD_WORDS + (2u << base_bits);
}

// Where the head of hash h of `level` lies in heads.
inline uint32_t head_slot(uint32_t level, uint32_t h) {
    return level == 0 ? LONG_HEAD_WORDS + 2 * h : (level - 1) * HASH_SIZE + h;
}
// A base chain this short in reach is walked alone: the longer keys would
// cost more loads than they save.
constexpr uint32_t SHORT_CHAIN = 4;
// The steering of the longer keys. While they are off, every search adds
// the candidates it visited to the load and every position entered takes
// SHORT_ALLOWANCE off; they are switched on once the load reaches
// SWITCH_ON_LOAD. While they are on, every search whose base chain is long
// adds LONG_CHAIN_WEIGHT (the load held below LONG_LOAD_CAP) and every
// position takes one off; they are switched off when the load is worn to
// nothing, but not before MIN_LONG_STRETCH positions have entered since
// they were switched on, which bounds what switching them on costs to a
// share of the work of those positions.
constexpr uint32_t SHORT_ALLOWANCE = 2;
constexpr uint32_t SWITCH_ON_LOAD = 8192;
constexpr uint32_t LONG_CHAIN_WEIGHT = 16;
constexpr uint32_t LONG_LOAD_CAP = 65536;
constexpr uint32_t MIN_LONG_STRETCH = 4 * LINK_COUNT;

// Bytes from the first three of a 32-bit load, whatever the byte order.
inline uint32_t first_three_mask() {
    const uint8_t bytes[4] = {0xFF, 0xFF, 0xFF, 0x00};
    return load_native32(bytes);
}

// Index of the first differing byte in a nonzero XOR of two 8-byte loads.
inline uint32_t first_difference(uint64_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return leading_zeros64(x) >> 3;
#else
    return trailing_zeros64(x) >> 3;
#endif
}

// How many bytes from a and b agree, up to `limit`.
inline uint32_t match_length(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t len = 0;
    while (len + 8 <= limit) {
        const uint64_t x = load_native64(a + len) ^ load_native64(b + len);
        if (x)
            return len + first_difference(x);
        len += 8;
    }
    while (len < limit && a[len] == b[len])
        len++;
    return len;
}

// Hash of the three bytes at s, for the three-byte chains, from one load
// of four (s has four bytes to read): a product spreads bytes that differ
// only in a few bits (binary data) over all heads.
inline uint32_t base_hash(const MatchFinder* finder, const uint8_t* s) {
    const uint32_t key = load_native32(s) & first_three_mask();
    return (key * 0x9E3779B1u) >> (32 - finder->base_bits);
}

// The check the three-byte head keeps of its newest position beside its
// link: two of its three bytes. Where they differ from p's, that position
// cannot match p, and the screen needs no look at the source.
inline uint32_t base_check(const uint8_t* s) {
    return (uint32_t)s[1] | (uint32_t)s[2] << 8;
}

// Hash of the CHAIN_KEY[level] bytes at p (which all lie in the source).
// Keys of 3, 5 and 8 bytes have loads of their own; longer keys take their
// first and last 8 bytes (a hash that leaves bytes out only groups more
// positions in one chain: those that agree on the whole key still share
// it).
static_assert(CHAIN_KEY[0] == 3 && CHAIN_KEY[1] == 5 && CHAIN_KEY[2] == 8 &&
                  CHAIN_KEY[3] > 8 && CHAIN_KEY[4] > 8,
              "level_hash reads its keys as 3, 5, 8 and more than 8 bytes");
inline uint32_t level_hash(const MatchFinder* finder, uint32_t level, uint32_t p) {
    const uint8_t* s = finder->source + p;
    const uint64_t golden = 0x9E3779B97F4A7C15ull;
    const uint32_t k = CHAIN_KEY[level];
    if (k == 3)
        return base_hash(finder, s);
    if (k == 5) {
        const uint64_t key = load_native32(s) | (uint64_t)s[4] << 32;
        return (uint32_t)((key * golden) >> 48);
    }
    if (k == 8)
        return (uint32_t)((load_native64(s) * golden) >> 48);
    const uint64_t mixed = load_native64(s) * golden ^ load_native64(s + k - 8) * 0xC2B2AE3D27D4EB4Full;
    return (uint32_t)(mixed >> 48);
}

struct Best {
    uint32_t length;
    uint32_t position;
};

// Walks the chain of `level` for p: among the candidates in reach, the
// longest that is longer than best.length, the newest on ties, stopping
// once a candidate reaches `cap` (no match is longer). Returns the
// candidates visited.
inline uint32_t walk_chain(const MatchFinder* finder, uint32_t level, uint32_t p,
                           uint32_t oldest, uint32_t cap, Best* best) {
    const uint8_t* const here = finder->source + p;
    const uint16_t* const links = finder->links + level * LINK_COUNT;
    uint32_t len_best = best->length;
    uint32_t pos_best = best->position;
    // The probe: the bytes len_best - 3 .. len_best, or the first three.
    uint32_t probe_at = len_best >= 3 ? len_best - 3 : 0;
    uint32_t probe_mask = len_best >= 3 ? 0xFFFFFFFFu : first_three_mask();
    uint32_t probe = load_native32(here + probe_at) & probe_mask;

    const uint32_t span = p - oldest;  // q is in reach when q - oldest < span
    const uint32_t* const head = &finder->heads[head_slot(level, level_hash(finder, level, p))];
    uint32_t q = head[0];
    uint32_t back = level == 0 ? head[1] & 0xFFFFu : links[q & LINK_MASK];
    uint32_t visited = 0;
    while (q - oldest < span) {
        const uint32_t at = q;
        q -= back;
        back = links[q & LINK_MASK];  // harmless once q is out of reach
        visited++;
        const uint8_t* there = finder->source + at;
        if ((load_native32(there + probe_at) & probe_mask) != probe)
            continue;
        const uint32_t len = match_length(there, here, cap);
        if (len <= len_best)
            continue;
        len_best = len;
        pos_best = at;
        if (len_best >= cap)
            break;
        probe_at = len_best - 3;
        probe_mask = 0xFFFFFFFFu;
        probe = load_native32(here + probe_at);
    }
    best->length = len_best;
    best->position = pos_best;
    return visited;
}

// Whether the three-byte chain for p may hold a match of `need` bytes in
// reach; 0 proves that it holds none. Its first two candidates (both in
// the head's cache line) are screened with no branch on what they hold:
// where chains are short and matches rare, a walk's exits are what the
// processor mispredicts, late, since they wait on the head's load. A
// position out of reach is replaced by p itself and its result dropped.
// `visited` receives the candidates screened.
inline uint32_t base_chain_may_match(const MatchFinder* finder, uint32_t p, uint32_t need,
                                     uint32_t oldest, uint32_t* visited) {
    const uint8_t* const source = finder->source;
    const uint16_t* const links = finder->links;
    // The walk's first probe for a match of need bytes.
    const uint32_t probe_at = need >= 4 ? need - 4 : 0;
    const uint32_t probe_mask = need >= 4 ? 0xFFFFFFFFu : first_three_mask();
    const uint32_t probe = load_native32(source + p + probe_at) & probe_mask;
    const uint32_t span = p - oldest;
    const uint32_t* const head = &finder->heads[head_slot(0, base_hash(finder, source + p))];
    // Each candidate's address, or p's where it is out of reach: a mask
    // of all ones or zeros, not a choice the compiler could make a branch.
    const uint32_t q1 = head[0];
    const uint32_t in1 = q1 - oldest < span;
    const uint32_t q2 = q1 - (head[1] & 0xFFFFu);
    const uint32_t in2 = in1 & (q2 - oldest < span);
    const uint32_t at2 = p + ((q2 - p) & (0u - in2));
    const uint32_t hits =
        (in1 & (uint32_t)(head[1] >> 16 == base_check(source + p))) |
        (in2 & (uint32_t)((load_native32(source + at2 + probe_at) & probe_mask) == probe));
    *visited = in1 + in2;
    if (hits)
        return 1;
    if (!in2)
        return 0;
    const uint32_t q3 = q2 - links[q2 & LINK_MASK];
    return q3 - oldest < span;
}

// Whether the chain of `level` for p holds at most SHORT_CHAIN positions
// in reach. Counting them costs no compare of the source.
inline bool chain_is_short(const MatchFinder* finder, uint32_t level, uint32_t p,
                           uint32_t oldest) {
    const uint16_t* const links = finder->links + level * LINK_COUNT;
    const uint32_t span = p - oldest;
    const uint32_t* const head = &finder->heads[head_slot(level, level_hash(finder, level, p))];
    uint32_t q = head[0];
    if (q - oldest >= span)
        return true;
    q -= level == 0 ? head[1] & 0xFFFFu : links[q & LINK_MASK];
    for (uint32_t seen = 1; q - oldest < span; seen++) {
        if (seen == SHORT_CHAIN)
            return false;
        q -= links[q & LINK_MASK];
    }
    return true;
}

// Enters the positions from first up to end into the levels from `low`
// up to `high` (exclusive).
inline void enter_levels(MatchFinder* finder, uint32_t first, uint32_t end, uint32_t low,
                         uint32_t high) {
    // Locals: the stores into the chains could otherwise be taken to
    // change the record's fields.
    uint32_t* const heads = finder->heads;
    uint16_t* const links = finder->links;
    const uint32_t size = finder->size;
    for (uint32_t cur = first; cur < end; cur++) {
        for (uint32_t level = low; level < high; level++) {
            // A position whose key runs past the end can never match that
            // many bytes. The three-byte hash loads four (no position with
            // only three left can be matched: no later one has three).
            if (CHAIN_KEY[level] + (level == 0) > size - cur)
                break;
            uint32_t* head = &heads[head_slot(level, level_hash(finder, level, cur))];
            const uint32_t back = cur - head[0];
            const uint16_t link = (uint16_t)(back < MAX_LINK ? back : MAX_LINK);
            links[level * LINK_COUNT + (cur & LINK_MASK)] = link;
            head[0] = cur;
            if (level == 0)
                head[1] = link | base_check(finder->source + cur) << 16;
        }
    }
}

// Enters the positions from first up to end into every level.
MORVA_NOINLINE void enter_all_levels(MatchFinder* finder, uint32_t first, uint32_t end) {
    enter_levels(finder, first, end, 0, CHAIN_LEVELS);
}

// Starts keeping the longer keys: empties their chains and enters the
// positions a search can still reach, so that they stand as if they had
// been kept all along.
MORVA_NOINLINE void keep_long_keys(MatchFinder* finder) {
    for (uint32_t h = 0; h < LONG_HEAD_WORDS; h++)
        finder->heads[h] = NO_POSITION;
    const uint32_t to = finder->entered_to;
    const uint32_t reach_start = to > LINK_MASK ? to - LINK_MASK : 0;
    const uint32_t from = finder->entered_from > reach_start ? finder->entered_from : reach_start;
    enter_levels(finder, from, to, 1, CHAIN_LEVELS);
    finder->long_keys = 1;
    finder->load = 0;
    finder->long_stretch = 0;
}

// Wears the load down by the `entered` positions just entered and switches
// the longer keys on or off where it says so.
void steer_long_keys(MatchFinder* finder, uint32_t entered) {
    if (!finder->long_keys) {
        const uint64_t allowance = (uint64_t)SHORT_ALLOWANCE * entered;
        finder->load = finder->load > allowance ? (uint32_t)(finder->load - allowance) : 0;
        if (finder->load >= SWITCH_ON_LOAD)
            keep_long_keys(finder);
        return;
    }
    if (finder->load > LONG_LOAD_CAP)
        finder->load = LONG_LOAD_CAP;
    finder->load = finder->load > entered ? finder->load - entered : 0;
    finder->long_stretch = finder->long_stretch > ~entered ? ~0u : finder->long_stretch + entered;
    if (finder->load == 0 && finder->long_stretch >= MIN_LONG_STRETCH)
        finder->long_keys = 0;
}

}  // namespace

int match_finder_init(MatchFinder* finder, const uint8_t* source, uint32_t size) {
    *finder = MatchFinder{source, size, nullptr, nullptr, base_hash_bits(size), 0, 0, 0, 0, 0};
    if (!alloc_table(&finder->heads, head_words(finder->base_bits)) ||
        !alloc_table(&finder->links, CHAIN_LEVELS * LINK_COUNT)) {
        match_finder_free(finder);
        return 0;
    }
    match_finder_clear(finder);
    return 1;
}

void match_finder_free(MatchFinder* finder) {
    free_table(&finder->heads);
    free_table(&finder->links);
}

void match_finder_clear(MatchFinder* finder) {
    // The longer keys' heads are emptied when they are switched on.
    for (uint32_t h = LONG_HEAD_WORDS; h < head_words(finder->base_bits); h++)
        finder->heads[h] = NO_POSITION;
    finder->long_keys = 0;
    finder->load = 0;
    finder->long_stretch = 0;
    finder->entered_from = NO_POSITION;
    finder->entered_to = 0;
}

namespace {

// The search while the longer keys are kept.
MORVA_NOINLINE Match find_with_long_keys(MatchFinder* finder, uint32_t p, uint32_t need,
                                         uint32_t oldest, uint32_t cap) {
    // The base level: the longest key no longer than `need`. Its chain
    // holds every candidate of `need` bytes or more.
    uint32_t base = 0;
    while (base + 1 < CHAIN_LEVELS && CHAIN_KEY[base + 1] <= need)
        base++;
    if (!chain_is_short(finder, base, p, oldest)) {
        finder->load += LONG_CHAIN_WEIGHT;
        for (uint32_t level = CHAIN_LEVELS - 1; level > base; level--) {
            if (CHAIN_KEY[level] > cap)
                continue;
            Best best = {need - 1, 0};
            walk_chain(finder, level, p, oldest, cap, &best);
            if (best.length >= CHAIN_KEY[level])
                return {best.length, p - best.position};
            cap = CHAIN_KEY[level] - 1;  // nothing matches that many bytes
        }
    }
    Best best = {need - 1, 0};
    walk_chain(finder, base, p, oldest, cap, &best);
    if (best.length < need)
        return {0, 0};
    return {best.length, p - best.position};
}

// The walk of the three-byte chain alone, where its screen could not rule
// out a match.
MORVA_NOINLINE Match find_in_base_chain(MatchFinder* finder, uint32_t p, uint32_t need,
                                        uint32_t oldest, uint32_t cap) {
    Best best = {need - 1, 0};
    finder->load += walk_chain(finder, 0, p, oldest, cap, &best);
    if (best.length < need)
        return {0, 0};
    return {best.length, p - best.position};
}

}  // namespace

Match match_finder_find(MatchFinder* finder, uint32_t p, uint32_t need, uint32_t oldest) {
    uint32_t cap = finder->size - p;
    if (cap > MAX_MATCH)
        cap = MAX_MATCH;
    if (need > cap)
        return {0, 0};
    if (finder->long_keys)
        return find_with_long_keys(finder, p, need, oldest, cap);
    uint32_t screened;
    if (base_chain_may_match(finder, p, need, oldest, &screened))
        return find_in_base_chain(finder, p, need, oldest, cap);
    finder->load += screened;
    return {0, 0};
}

void match_finder_prefetch(const MatchFinder* finder, uint32_t p) {
    const uint32_t levels = finder->long_keys ? CHAIN_LEVELS : 1;
    for (uint32_t level = 0; level < levels; level++) {
        if (CHAIN_KEY[level] + (level == 0) > finder->size - p)
            break;
        __builtin_prefetch(&finder->heads[head_slot(level, level_hash(finder, level, p))]);
    }
}

void match_finder_insert(MatchFinder* finder, uint32_t first, uint32_t end) {
    if (first >= end)
        return;
    if (finder->entered_from == NO_POSITION)
        finder->entered_from = first;
    if (finder->long_keys)
        enter_all_levels(finder, first, end);
    else
        enter_levels(finder, first, end, 0, 1);
    finder->entered_to = end;
    steer_long_keys(finder, end - first);
}
