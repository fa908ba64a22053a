// morva_bench CORPUS_DIR [--runs N] [--no-scaling]
//
// Measures, in one process, our pack and unpack against zlib and libdeflate
// on every file of the corpus directory and on their total, checksum32
// alone, our heap peak per operation, and how our speed holds up on 1, 4,
// 16 and 64 MB of repeated corpus text. Every figure is the median of
// several runs on buffers that were allocated and touched beforehand; MB is
// 10^6 bytes of original data. Packing and unpacking are each timed in
// rounds of one run per codec, so that a busy moment of the machine slows
// every codec alike. The last table holds our speed over the peers' where
// the engines have targets, each marked met or not; nothing else is judged.
// Pin the process to one processor (taskset, or bench/run.sh --cpu N) for
// figures that compare.
#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/codecs.h"
#include "bench/heap_counter.h"
#include "bench/targets.h"
#include "bench/timing.h"
#include "common/checksum.h"

namespace {

// A run that takes longer than this stops the series after three runs.
const double SLOW_RUN_SECONDS = 2.0;

// One corpus file held in memory. load_corpus lets through only samples with at least one byte,
// which the divisions by the data size further down rely on.
struct Sample {
    std::string name;
    std::vector<uint8_t> data;
};

// What one codec did with one input. When packing fails, packed_len is 0 and the unpack figures
// and round_trip keep their starting values, because measure_codecs then leaves that codec out of
// the unpacking.
struct CodecResult {
    size_t packed_len = 0;
    Timing pack{}, unpack{};
    size_t pack_heap = 0, unpack_heap = 0;
    int round_trip = 0;
};

// Arguments and result of one compress call, bundled so that it can be run through a single void
// pointer. The pointers are borrowed: the buffers must outlive the job. out_len is the result, 0
// on failure.
struct CompressJob {
    const Codec* codec;
    const uint8_t* in;
    size_t in_len;
    uint8_t* out;
    size_t out_cap;
    size_t out_len;
};

// The counterpart for unpacking. Here out_len is an input, the exact size the restored data must
// have, and ok receives the codec's verdict.
struct DecompressJob {
    const Codec* codec;
    const uint8_t* in;
    size_t in_len;
    uint8_t* out;
    size_t out_len;
    int ok;
};

// The length is 32 bits wide, so the data must be shorter than 4 GiB.
struct ChecksumJob {
    const uint8_t* data;
    uint32_t length;
    uint32_t value;
};

// The context must point at a CompressJob, since the cast is unchecked. Each run overwrites out
// and out_len, so the same job can be repeated, and out_len ends up describing the last run.
void run_compress(void* context) {
    CompressJob* job = (CompressJob*)context;
    job->out_len = job->codec->compress(job->codec->level, job->in, job->in_len, job->out,
                                        job->out_cap);
}

void run_decompress(void* context) {
    DecompressJob* job = (DecompressJob*)context;
    job->ok = job->codec->decompress(job->in, job->in_len, job->out, job->out_len);
}

void run_checksum(void* context) {
    ChecksumJob* job = (ChecksumJob*)context;
    job->value = checksum32(job->data, job->length);
}

// Reads a whole file into data. Returns 0 if it cannot be opened or fewer bytes arrive than its
// measured size. An empty file, or one whose size ftell cannot tell, counts as read and leaves
// data empty, so callers have to check for that themselves.
int read_file(const std::string& path, std::vector<uint8_t>* data) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return 0;
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    data->resize(size > 0 ? (size_t)size : 0);
    // data() of an empty vector may be null, so fread is skipped for it and got stays 0, which
    // equals the size.
    size_t got = data->empty() ? 0 : std::fread(data->data(), 1, data->size(), file);
    std::fclose(file);
    return got == data->size();
}

// Collects the names first and reads the files afterwards in sorted order. A directory that cannot
// be opened gives an empty list, which main reports in the same way as a directory without usable
// files.
std::vector<Sample> load_corpus(const std::string& dir) {
    std::vector<Sample> samples;
    DIR* listing = opendir(dir.c_str());
    if (!listing)
        return samples;
    std::vector<std::string> names;
    while (dirent* entry = readdir(listing)) {
        std::string path = dir + "/" + entry->d_name;
        struct stat info;
        // Names that begin with a dot are skipped, which also drops the "." and ".." entries. stat
        // follows symbolic links, so a link to a regular file is taken as well.
        if (entry->d_name[0] != '.' && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            names.push_back(entry->d_name);
    }
    closedir(listing);
    // readdir returns entries in no particular order; sorting keeps the tables in the same order
    // from run to run.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        Sample sample;
        sample.name = name;
        // Files that fail to read are dropped without a message, as are empty ones, which have no
        // speed or ratio to report.
        if (read_file(dir + "/" + name, &sample.data) && !sample.data.empty())
            samples.push_back(sample);
    }
    return samples;
}

// Heap bytes that one call holds at its peak, beyond what was held before.
size_t heap_of(void (*operation)(void*), void* context) {
    // The live count must be taken before the operation and the peak reset to it. With 5000 bytes
    // held before and a peak of 12000 during the call, the result is 7000. The reset makes the
    // peak at least the live count, so the subtraction cannot wrap below zero.
    size_t before = heap_live_bytes();
    heap_reset_peak();
    operation(context);
    return heap_peak_bytes() - before;
}

// The buffers of one codec on one file: its packed form and the restored
// bytes.
struct CodecBuffers {
    std::vector<uint8_t> packed, restored;
};

// Times the packing of `data` in rounds across the codecs, then the
// unpacking of what each packed, so that each ratio of speeds compares runs
// made under the same load.
std::vector<CodecResult> measure_codecs(const Codec* codecs, int count,
                                        const std::vector<uint8_t>& data, int runs) {
    // These vectors get their full size here and are not resized later, because the jobs and
    // context lists hold raw pointers into them. Growing one with push_back could move its
    // elements and leave those pointers dangling.
    std::vector<CodecResult> results(count);
    std::vector<CodecBuffers> buffers(count);
    std::vector<CompressJob> packs(count);
    std::vector<void*> pack_contexts;
    for (int c = 0; c < count; c++) {
        CodecBuffers& b = buffers[c];
        // assign writes zeros to the whole buffer, so its memory pages are already touched when
        // timing starts and page faults do not count against the first run.
        b.packed.assign(codecs[c].bound(codecs[c].level, data.size()), 0);
        b.restored.assign(data.size(), 0);
        packs[c] = {&codecs[c], data.data(), data.size(), b.packed.data(), b.packed.size(), 0};
        pack_contexts.push_back(&packs[c]);
    }
    std::vector<Timing> pack_timings(count);
    time_in_rounds(run_compress, pack_contexts.data(), count, runs, SLOW_RUN_SECONDS,
                   pack_timings.data());

    std::vector<DecompressJob> unpacks(count);
    std::vector<void*> contexts;
    for (int c = 0; c < count; c++) {
        results[c].pack = pack_timings[c];
        // The heap is measured in one extra run outside the timed rounds. It fills the packed
        // buffer again and sets out_len, so packed_len and the unpack job below describe the bytes
        // of this last run.
        results[c].pack_heap = heap_of(run_compress, &packs[c]);
        results[c].packed_len = packs[c].out_len;
        unpacks[c] = {&codecs[c], buffers[c].packed.data(), packs[c].out_len,
                      buffers[c].restored.data(), data.size(), 0};
        // A codec that failed to pack has nothing to unpack. Leaving it out makes contexts
        // possibly shorter than unpacks, so from here on an index into contexts is not a codec
        // index.
        if (packs[c].out_len != 0)
            contexts.push_back(&unpacks[c]);
    }
    std::vector<Timing> timings(contexts.size());
    time_in_rounds(run_decompress, contexts.data(), (int)contexts.size(), runs,
                   SLOW_RUN_SECONDS, timings.data());
    for (size_t k = 0; k < contexts.size(); k++) {
        DecompressJob* unpack = (DecompressJob*)contexts[k];
        // The job's position in unpacks gives back the codec index. If codec 1 of 3 failed,
        // contexts holds the jobs of codecs 0 and 2, and k = 1 leads to results[2].
        CodecResult& result = results[unpack - unpacks.data()];
        result.unpack = timings[k];
        result.unpack_heap = heap_of(run_decompress, unpack);
        const std::vector<uint8_t>& restored = buffers[unpack - unpacks.data()].restored;
        // The codec's own success report is not enough: the restored bytes must also equal the
        // input. This looks at the output of the heap run just above, not at each timed run.
        result.round_trip = unpack->ok && restored == data;
    }
    return results;
}

// Sums over the corpus, with one vector element per codec in table order. main sizes the vectors
// before adding to them.
struct Totals {
    double bytes = 0;
    std::vector<double> packed, pack_seconds, unpack_seconds;
    double checksum_seconds = 0;
    int all_round_trip = 1;
};

// One printed line per codec. Spreads and heap figures exist per file only;
// the total line leaves them as "-".
struct Row {
    double ratio, pack_speed, unpack_speed;
    double pack_spread, unpack_spread;  // negative when not measured
    long pack_heap, unpack_heap;        // negative when not measured
    int round_trip;
};

// Spreads are fractions of the median, so 0.052 prints as 5.2. Both branches fill the same width
// to keep the columns aligned.
void print_spread(double spread) {
    if (spread < 0)
        std::printf(" %6s", "-");
    else
        std::printf(" %6.1f", spread * 100);
}

// rows must be in the order of codecs, with ours at index 0, because the names are looked up by
// position and rows[0] is the base of both comparison columns.
void print_rows(const Codec* codecs, const std::vector<Row>& rows) {
    std::printf("  %-14s %7s %10s %6s %10s %6s %8s %8s %10s %10s\n", "codec", "ratio",
                "pack MB/s", "+-%", "unp MB/s", "+-%", "ours/pk", "ours/unp", "heap pack",
                "heap unp");
    for (size_t c = 0; c < rows.size(); c++) {
        const Row& row = rows[c];
        std::printf("  %-14s %7.3f %10.2f", codecs[c].name, row.ratio, row.pack_speed);
        print_spread(row.pack_spread);
        std::printf(" %10.2f", row.unpack_speed);
        print_spread(row.unpack_spread);
        // Our own line leaves the comparison blank. For a peer at 20 MB/s against our 60 MB/s the
        // cell reads 3.00x.
        if (c == 0)
            std::printf(" %8s %8s", "", "");
        else
            std::printf(" %7.2fx %7.2fx", rows[0].pack_speed / row.pack_speed,
                        rows[0].unpack_speed / row.unpack_speed);
        // A negative pack_heap leaves out both heap cells. The figures are in units of 1024 bytes,
        // rounded down, unlike the decimal MB of the speeds.
        if (row.pack_heap >= 0)
            std::printf(" %9ldK %9ldK", row.pack_heap / 1024, row.unpack_heap / 1024);
        if (!row.round_trip)
            std::printf("  ROUND TRIP FAILED");
        std::printf("\n");
    }
}

// Builds a row with the spreads and heap marked as not measured and the round trip as good;
// callers overwrite what they know. A packed size of 0, from a failed codec, gives ratio 0 instead
// of a division by zero.
Row row_of(double bytes, double packed, double pack_seconds, double unpack_seconds) {
    Row row;
    row.ratio = packed > 0 ? bytes / packed : 0;
    row.pack_speed = megabytes_per_second(bytes, pack_seconds);
    row.unpack_speed = megabytes_per_second(bytes, unpack_seconds);
    row.pack_spread = row.unpack_spread = -1;
    row.pack_heap = row.unpack_heap = -1;
    row.round_trip = 1;
    return row;
}

// With n = 1000000 and 300000 bytes of pack heap, the pack line shows 2301024 bytes, or 2.30 n.
// The sample must not be empty, since n is the divisor.
void print_memory(const Sample& sample, const CodecResult& ours) {
    double n = (double)sample.data.size();
    // The file operation's own buffers: the source and an output of n + 1024
    // bytes for packing; the packed file and n + 80 bytes for unpacking.
    double pack_total = n + (n + 1024) + (double)ours.pack_heap;
    double unpack_total = (double)ours.packed_len + (n + 80) + (double)ours.unpack_heap;
    std::printf("  memory (ours, engine heap counted through malloc, buffers as the file "
                "operation sizes them):\n");
    std::printf("    pack   %.0f bytes = 2n + 1024 + %zu of tables (%.2f n)\n", pack_total,
                ours.pack_heap, pack_total / n);
    std::printf("    unpack %.0f bytes = packed %zu + n + 80 + %zu of tables (%.2f n)\n",
                unpack_total, ours.packed_len, ours.unpack_heap, unpack_total / n);
}

Timing measure_checksum(const std::vector<uint8_t>& data, int runs) {
    ChecksumJob job = {data.data(), (uint32_t)data.size(), 0};
    return time_operation(run_checksum, &job, runs, SLOW_RUN_SECONDS);
}

// Measures only our codec, on inputs built by repeating the corpus text. Files are chosen by name
// ending; if that gives no bytes, the whole corpus is used instead.
void print_scaling(const std::vector<Sample>& samples) {
    std::vector<uint8_t> text;
    for (const Sample& sample : samples) {
        const std::string& name = sample.name;
        bool is_text = name.size() > 4 && (name.compare(name.size() - 4, 4, ".txt") == 0 ||
                                           name.compare(name.size() - 2, 2, ".h") == 0);
        if (is_text)
            text.insert(text.end(), sample.data.begin(), sample.data.end());
    }
    if (text.empty())
        for (const Sample& sample : samples)
            text.insert(text.end(), sample.data.begin(), sample.data.end());
    if (text.empty())
        return;

    int count = 0;
    const Codec* ours = &benchmark_codecs(&count)[0];
    std::printf("\n== scaling: ours on repeated corpus text (%zu distinct bytes)\n", text.size());
    std::printf("  %10s %11s %7s %11s %7s\n", "MB", "pack MB/s", "+-%", "unpack MB/s", "+-%");
    double first_pack = 0, first_unpack = 0, last_pack = 0, last_unpack = 0;
    const unsigned sizes[] = {1, 4, 16, 64};
    for (unsigned megabytes : sizes) {
        std::vector<uint8_t> data(megabytes * 1000000u);
        // Copies the text end to end and cuts the last copy to fit. With 300000 bytes of text and
        // 1 MB of data, copies start at 0, 300000, 600000 and 900000, and the last one takes
        // 100000 bytes.
        for (size_t i = 0; i < data.size(); i += text.size())
            std::memcpy(&data[i], text.data(), std::min(text.size(), data.size() - i));
        // A count of 1 limits the measurement to the first table entry, which is ours, and the run
        // count is fixed at three whatever --runs says.
        CodecResult result = measure_codecs(ours, 1, data, 3)[0];
        double pack = megabytes_per_second((double)data.size(), result.pack.median_seconds);
        double unpack = megabytes_per_second((double)data.size(), result.unpack.median_seconds);
        std::printf("  %10u %11.2f %7.1f %11.2f %7.1f%s\n", megabytes, pack,
                    result.pack.spread * 100, unpack, result.unpack.spread * 100,
                    result.round_trip ? "" : "  ROUND TRIP FAILED");
        // The first size is the baseline and the last one measured is compared with it: 45 MB/s at
        // 64 MB against 50 MB/s at 1 MB prints 0.90.
        if (megabytes == sizes[0]) {
            first_pack = pack;
            first_unpack = unpack;
        }
        last_pack = pack;
        last_unpack = unpack;
    }
    std::printf("  64 MB against 1 MB: pack %.2f, unpack %.2f of the speed\n",
                first_pack > 0 ? last_pack / first_pack : 0,
                first_unpack > 0 ? last_unpack / first_unpack : 0);
}

// Returns -1 for an unknown name. target_file_of uses the result directly as an index, so the
// names it asks for must exist in the codec table.
int codec_index(const Codec* codecs, int count, const char* name) {
    for (int c = 0; c < count; c++)
        if (!std::strcmp(codecs[c].name, name))
            return c;
    return -1;
}

TargetFile target_file_of(const Sample& sample, const Codec* codecs, int count,
                          const std::vector<CodecResult>& results) {
    auto pack = [&](const char* name) {
        return results[codec_index(codecs, count, name)].pack.median_seconds;
    };
    auto unpack = [&](const char* name) {
        return results[codec_index(codecs, count, name)].unpack.median_seconds;
    };
    // The values are positional and must follow the field order of TargetFile: name, size, our
    // pack time and its two peers, then our unpack time and its two peers. All times are median
    // seconds.
    return {sample.name,       (double)sample.data.size(), pack("morva"),
            pack("zlib-9"),    pack("libdeflate-9"),       unpack("morva"),
            unpack("zlib-6"),  unpack("libdeflate-6")};
}

// The processors this process may run on (one when it was pinned), since
// a figure taken on a shared machine means little without it.
void print_cpus() {
    // Prints nothing if the affinity cannot be read. With processors 2 and 3 allowed the line
    // reads "processors allowed: 2,3 (not pinned)"; the loop ends once as many are shown as the
    // set holds.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return;
    std::printf("processors allowed:");
    int shown = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && shown < CPU_COUNT(&set); cpu++)
        if (CPU_ISSET(cpu, &set))
            std::printf("%s%d", shown++ ? "," : " ", cpu);
    std::printf("%s\n", CPU_COUNT(&set) == 1 ? " (pinned)" : " (not pinned)");
}

}  // namespace

// Exits with 2 on missing arguments, 1 when no sample loads and 0 otherwise, whatever the tables
// say about targets or round trips.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS_DIR [--runs N] [--no-scaling]\n", argv[0]);
        return 2;
    }
    int runs = 5;
    bool scaling = true;
    // Unknown options are ignored, as is --runs without a value. A value that is not a number
    // reads as 0 and is raised to 1.
    for (int i = 2; i < argc; i++) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--no-scaling"))
            scaling = false;
    }
    std::vector<Sample> samples = load_corpus(argv[1]);
    if (samples.empty()) {
        std::fprintf(stderr, "no files in %s\n", argv[1]);
        return 1;
    }

    int count = 0;
    const Codec* codecs = benchmark_codecs(&count);
    Totals totals;
    std::vector<TargetFile> target_files;
    totals.packed.assign(count, 0);
    totals.pack_seconds.assign(count, 0);
    totals.unpack_seconds.assign(count, 0);

    print_cpus();
    std::printf("runs per figure: %d in interleaved rounds, one run per codec each (median; +-%% is (slowest - fastest) / median); "
                "MB = 10^6 original bytes\n",
                runs);
    std::printf("ours/pk and ours/unp: our speed over the peer's (above 1 = we are faster)\n");
    for (const Sample& sample : samples) {
        double bytes = (double)sample.data.size();
        std::vector<CodecResult> results = measure_codecs(codecs, count, sample.data, runs);
        std::vector<double> packed(count), pack_seconds(count), unpack_seconds(count);
        for (int c = 0; c < count; c++) {
            packed[c] = (double)results[c].packed_len;
            pack_seconds[c] = results[c].pack.median_seconds;
            unpack_seconds[c] = results[c].unpack.median_seconds;
            totals.packed[c] += packed[c];
            // Totals add seconds, not speeds, so slow files weigh in by their time: 10 MB in 1 s
            // and 10 MB in 4 s make 20 MB in 5 s, or 4 MB/s, not the 6.25 MB/s average.
            totals.pack_seconds[c] += pack_seconds[c];
            totals.unpack_seconds[c] += unpack_seconds[c];
        }
        target_files.push_back(target_file_of(sample, codecs, count, results));
        Timing checksum = measure_checksum(sample.data, std::max(runs, 9));
        totals.bytes += bytes;
        totals.checksum_seconds += checksum.median_seconds;

        std::printf("\n== %s: %zu bytes\n", sample.name.c_str(), sample.data.size());
        std::vector<Row> rows;
        for (int c = 0; c < count; c++) {
            Row row = row_of(bytes, packed[c], pack_seconds[c], unpack_seconds[c]);
            row.pack_spread = results[c].pack.spread;
            row.unpack_spread = results[c].unpack.spread;
            row.pack_heap = (long)results[c].pack_heap;
            row.unpack_heap = (long)results[c].unpack_heap;
            row.round_trip = results[c].round_trip;
            // round_trip is 0 or 1, so the bitwise and leaves 1 only while no codec has failed on
            // any file so far.
            totals.all_round_trip &= row.round_trip;
            rows.push_back(row);
        }
        print_rows(codecs, rows);
        std::printf("  checksum32 %.1f MB/s (+-%.1f%%)\n",
                    megabytes_per_second(bytes, checksum.median_seconds), checksum.spread * 100);
        print_memory(sample, results[0]);
        // Shows each finished table at once even when the output goes to a pipe or file, where
        // stdout is buffered in large blocks.
        std::fflush(stdout);
    }

    std::printf("\n== total: %.0f bytes in %zu files (sum of the per-file medians)\n",
                totals.bytes, samples.size());
    std::vector<Row> rows;
    for (int c = 0; c < count; c++) {
        rows.push_back(row_of(totals.bytes, totals.packed[c], totals.pack_seconds[c],
                              totals.unpack_seconds[c]));
        // The flag is shared by all codecs, so one failure anywhere marks each total line.
        rows.back().round_trip = totals.all_round_trip;
    }
    print_rows(codecs, rows);
    std::printf("  checksum32 %.1f MB/s\n",
                megabytes_per_second(totals.bytes, totals.checksum_seconds));
    print_targets(target_files);
    if (scaling)
        print_scaling(samples);
    return 0;
}
