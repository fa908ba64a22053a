// On every file of the benchmark corpus (bench/make_corpus.sh) the fast compressor writes
// the oracle's stream byte for byte, and both decompressors restore it, and
// damaged copies of it, to the same result and bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/oracle/differential_check.h"

namespace {

// Runs one test per corpus file, taking the folder from an environment variable. Each file is
// loaded whole, compressed by both compressors, and the oracle's stream is then expanded intact,
// with one bit flipped and cut short.
const char* const corpus_files[] = {"a_english.txt",     "b_source.h",   "c_libstdcxx.so",
                                    "d_chinese_gbk.txt", "e_random.bin", "f_logs.txt",
                                    "g_chains.txt"};

// A failed open returns false and leaves the caller's data as it was; otherwise the old contents
// are replaced chunk by chunk.
bool read_file(const std::string& path, Bytes* data) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    data->clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        data->insert(data->end(), chunk, chunk + got);
    std::fclose(file);
    return true;
}

std::string corpus_dir() {
    const char* dir = std::getenv("MORVA_CORPUS_DIR");
    return dir ? dir : "";
}

class CorpusDifferential : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusDifferential, FastEnginesMatchTheOracle) {
    if (corpus_dir().empty())
        FAIL() << "MORVA_CORPUS_DIR not set: name the folder that bench/make_corpus.sh made";
    Bytes source;
    ASSERT_TRUE(read_file(corpus_dir() + "/" + GetParam(), &source))
        << "corpus file missing: " << GetParam();
    ASSERT_EQ(compare_compressors(source), "");

    const Bytes stream = oracle_stream(source);
    const uint32_t n = (uint32_t)source.size();
    ASSERT_EQ(compare_expanders(stream, n), "");
    Bytes damaged = stream;
    // XOR with 0x10 is sure to change the byte. The original size n is still passed, so both
    // decompressors get the same target length.
    damaged[damaged.size() / 3] ^= 0x10;
    ASSERT_EQ(compare_expanders(damaged, n), "") << "bit flipped";
    // Keeps two thirds plus one byte: 201 of 300.
    damaged.assign(stream.begin(), stream.begin() + stream.size() * 2 / 3 + 1);
    ASSERT_EQ(compare_expanders(damaged, n), "") << "cut short";
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusDifferential, ::testing::ValuesIn(corpus_files),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts just letters, digits and underscores here, so
                             // a_english.txt becomes a_english_txt.
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!isalnum((unsigned char)c))
                                     c = '_';
                             return name;
                         });

}  // namespace
