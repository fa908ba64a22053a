/*
 * Turns the per-file median times into ratios of our speed over the peers' and judges them against
 * a fixed table of least values. print_targets sums the files into a total, prints one table row
 * per file and one for the total, then a verdict line for each target. The table cells and the
 * verdicts compute their ratios through the same function and read the same target table, so they
 * agree. The times are divisors, so our pack and unpack times must be above zero for the ratios to
 * mean anything.
 */
#include "bench/targets.h"

#include <cstdio>
#include <cstring>

namespace {

// These values index both COLUMN_NAMES and Ratios::of, so the order here must match the names
// below. COLUMN_COUNT has to stay last, as it sizes both arrays.
enum Column { PACK_ZLIB9, PACK_DEFLATE9, UNPACK_ZLIB6, UNPACK_DEFLATE6, COLUMN_COUNT };

const char* const COLUMN_NAMES[COLUMN_COUNT] = {"pack/zlib-9", "pack/libdeflate-9",
                                                "unpack/zlib-6", "unpack/libdeflate-6"};

// A target is a least ratio in one column, either on the total or on every
// file (but those whose name holds `except`).
struct Target {
    Column column;
    double least;
    bool on_total;
    // A substring of file names to leave out, or null for none; print_verdict applies it only to
    // targets judged file by file.
    const char* except;
};

// Each column has one target here. A second one with the same column and on_total would get its
// own verdict line but not show in the table, since target_of returns the first match.
const Target TARGETS[] = {
    {PACK_DEFLATE9, 1.0, true, nullptr},
    {PACK_ZLIB9, 1.0, false, nullptr},
    {UNPACK_DEFLATE6, 0.7, true, nullptr},
    {UNPACK_ZLIB6, 2.0, false, "random"},
};

struct Ratios {
    double of[COLUMN_COUNT];
};

// Our speed over the peer's is the peer's time over ours.
Ratios ratios_of(const TargetFile& file) {
    Ratios r;
    // If zlib takes 0.30 s and we take 0.10 s, the ratio is 3.00: we are three times as fast.
    r.of[PACK_ZLIB9] = file.zlib9_pack / file.ours_pack;
    r.of[PACK_DEFLATE9] = file.deflate9_pack / file.ours_pack;
    r.of[UNPACK_ZLIB6] = file.zlib6_unpack / file.ours_unpack;
    r.of[UNPACK_DEFLATE6] = file.deflate6_unpack / file.ours_unpack;
    return r;
}

TargetFile total_of(const std::vector<TargetFile>& files) {
    // Ratios of this total compare summed times, so files that take long weigh more than they
    // would in an average of the per-file ratios.
    TargetFile total = {"total", 0, 0, 0, 0, 0, 0, 0};
    for (const TargetFile& f : files) {
        total.bytes += f.bytes;
        total.ours_pack += f.ours_pack;
        total.zlib9_pack += f.zlib9_pack;
        total.deflate9_pack += f.deflate9_pack;
        total.ours_unpack += f.ours_unpack;
        total.zlib6_unpack += f.zlib6_unpack;
        total.deflate6_unpack += f.deflate6_unpack;
    }
    return total;
}

// The target that applies to this cell, or null.
const Target* target_of(Column column, const std::string& name, bool is_total) {
    for (const Target& t : TARGETS) {
        // A target on the total does not mark the cells of single files, nor the other way round;
        // those cells show a bare figure.
        if (t.column != column || t.on_total != is_total)
            continue;
        if (t.except && name.find(t.except) != std::string::npos)
            continue;
        return &t;
    }
    return nullptr;
}

void print_row(const std::string& name, const Ratios& ratios, bool is_total) {
    std::printf("| %s |", name.c_str());
    for (int c = 0; c < COLUMN_COUNT; c++) {
        const Target* t = target_of((Column)c, name, is_total);
        // The comparison uses the unrounded ratio, so 0.996 against a least of 1.0 prints as "1.00
        // NOT". A ratio equal to the least counts as met.
        std::printf(" %.2f%s |", ratios.of[c], !t ? "" : ratios.of[c] >= t->least ? " met" : " NOT");
    }
    std::printf("\n");
}

// One line per target: met or not, and the file that falls furthest short.
void print_verdict(const Target& t, const std::vector<TargetFile>& files,
                   const TargetFile& total) {
    std::printf("  %s >= %.2fx ", COLUMN_NAMES[t.column], t.least);
    if (t.on_total) {
        double ratio = ratios_of(total).of[t.column];
        std::printf("on the total: %.2fx, %s\n", ratio, ratio >= t.least ? "met" : "NOT met");
        return;
    }
    if (t.except)
        std::printf("on every file but *%s*: ", t.except);
    else
        std::printf("on every file: ");
    // The lowest ratio decides for all files: if it reaches the target, so do the others. On a tie
    // the earlier file is named, and the pointer stays null when the exception rules out each file
    // or there are none.
    const TargetFile* worst = nullptr;
    double worst_ratio = 0;
    for (const TargetFile& f : files) {
        if (t.except && f.name.find(t.except) != std::string::npos)
            continue;
        double ratio = ratios_of(f).of[t.column];
        if (!worst || ratio < worst_ratio) {
            worst = &f;
            worst_ratio = ratio;
        }
    }
    if (!worst) {
        std::printf("no file\n");
        return;
    }
    std::printf("%s, lowest %.2fx (%s)\n", worst_ratio >= t.least ? "met" : "NOT met",
                worst_ratio, worst->name.c_str());
}

}  // namespace

void print_targets(const std::vector<TargetFile>& files) {
    TargetFile total = total_of(files);
    std::printf("\n== targets: our speed over the peer's, one thread (median seconds of the "
                "rounds above; total = sum of the per-file medians)\n\n");
    std::printf("| file |");
    for (const char* name : COLUMN_NAMES)
        std::printf(" %s |", name);
    // One dash group for the file name and one per column; a new Column needs another group here.
    std::printf("\n|---|---|---|---|---|\n");
    for (const TargetFile& f : files)
        print_row(f.name, ratios_of(f), false);
    print_row(total.name, ratios_of(total), true);
    std::printf("\n");
    for (const Target& t : TARGETS)
        print_verdict(t, files, total);
}
