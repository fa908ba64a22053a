#pragma once
// The speed targets of our engines on one thread: our speed over zlib's and
// libdeflate's, per file and on the total of the corpus, printed as a table
// with every ratio that a target applies to marked as met or not.
#include <string>
#include <vector>

// The median seconds of one file for the codecs the targets name, all from
// the same interleaved rounds.
struct TargetFile {
    std::string name;
    double bytes;
    double ours_pack, zlib9_pack, deflate9_pack;
    double ours_unpack, zlib6_unpack, deflate6_unpack;
};

// Prints the table (Markdown, so that it can be pasted as it is) and one
// line per target, met or not. The total sums the per-file medians.
void print_targets(const std::vector<TargetFile>& files);
