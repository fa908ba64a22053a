#pragma once
// The match finder: hash chains over the source and the longest-match
// search. Its record is its own; the parse knows it only through the
// functions below.
#include <cstdint>

struct Match {
    uint32_t length;    // 0 when nothing long enough was found
    uint32_t distance;  // position minus the match's position
};

struct MatchFinder {
    const uint8_t* source;  // searched and compared in place
    uint32_t size;          // source bytes
    uint32_t* heads;        // newest position per chain, and more (see match_finder.cpp)
    uint16_t* links;        // the distance back to the next older position of each
    uint32_t base_bits;     // bits of the three-byte chains' hash, from the size
    // Whether the chains on longer keys are kept, and what decides it (see
    // match_finder.cpp). None of it changes a search's result.
    uint32_t long_keys;     // 1 while they are kept
    uint32_t load;          // the work the searches report, worn down as positions enter
    uint32_t long_stretch;  // positions entered since they were last switched on
    uint32_t entered_from;  // first position entered since the last clear (or none)
    uint32_t entered_to;    // one past the last position entered
};

// Obtains the tables for searching `source` and empties every chain.
// Returns 1, or 0 when a table cannot be had (nothing held then).
int match_finder_init(MatchFinder* finder, const uint8_t* source, uint32_t size);
// Releases the tables; safe after a failed init and a second time.
void match_finder_free(MatchFinder* finder);
// Empties every chain, as after init.
void match_finder_clear(MatchFinder* finder);

// Enters the positions from `first` up to `end` (exclusive) into the
// chains, oldest first. Every position a search may later find must have
// been entered, in order; positions never searched for may be left out.
// `first` is where the last insert ended, or any position after a clear.
void match_finder_insert(MatchFinder* finder, uint32_t first, uint32_t end);

// The longest match for position p of at least `need` bytes (3 or more)
// with an earlier position no older than `oldest`, the newest among equally
// long ones; length 0 when there is none. A match never runs past the
// source's end nor beyond MAX_MATCH bytes. The chains must hold every
// position from `oldest` (at most 65535 before p) up to p. The search
// notes its work in the finder, which steers how later positions enter.
Match match_finder_find(MatchFinder* finder, uint32_t p, uint32_t need, uint32_t oldest);

// Asks the processor to fetch what a search at p will read first
// (p < size). Changes nothing else.
void match_finder_prefetch(const MatchFinder* finder, uint32_t p);
