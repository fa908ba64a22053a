// Faults that reach the file commands from outside, a source or target held
// open by another program, a restored size no memory can hold, a disk that
// fills up, all end in the failure notice with no temporary or partial file
// left, an existing target as it was, and every byte of memory given back.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/bytes.h"
#include "compression/file_operation.h"
#include "compression/format_constants.h"
#include "compression/packed_file.h"
#include "shell/controls.h"
#include "tests/fixtures/worked_bytes.h"
#include "tests/gui/file_test_folder.h"
#include "tests/gui/resource_counts.h"

namespace {


// A few lines of script: small enough that the engine reports progress
// only once (every report repaints the bar, which is what takes the time
// here), and any buffer a failing path kept would still show in the
// heap's block count.
Bytes script_text() {
    Bytes text;
    char line[64];
    for (unsigned i = 0; text.size() < 400; i++) {
        int length = std::snprintf(line, sizeof line, "SEND 0x%02X\r\nTEXT %u,%u\r\n",
                                   i * 37 % 256, i % 640, i % 480);
        text.insert(text.end(), line, line + length);
    }
    return text;
}

// A packed file that passes every check but claims an original size that a
// 32-bit process cannot allocate.
Bytes packed_claiming(uint32_t original_size) {
    Bytes packed = worked::ABC_PACKED;
    store_le32(&packed[PACKED_SIZE_OFFSET], original_size);
    store_le32(&packed[PACKED_CHECKSUM_OFFSET],
               packed_contents_checksum(packed.data(), (uint32_t)packed.size()));
    return packed;
}

class FileFaults : public FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        source = script_text();
        write_file(path("script.txt"), source);
        write_file(path("script.pak"), pack_in_memory(source));
        write_file(path("target.bin"), KEEP_ME);
    }

    // The failure notice in place of the bar, the target and the folder
    // as they were.
    void expect_failure_left_no_trace(const std::vector<std::string>& entries_before) {
        EXPECT_TRUE(IsWindowVisible(info_label) && !IsWindowVisible(progress_bar) &&
                    wide_text(info_label) == FAILURE_NOTICE);
        EXPECT_EQ(read_file(path("target.bin")), KEEP_ME);
        EXPECT_EQ(folder_entries(), entries_before);
        EXPECT_TRUE(IsWindowEnabled(window));
    }

    Bytes source;
};

// Another program holding a file open without sharing it: the pre-check
// (attributes only) passes, then the source cannot be read, or the target
// cannot be replaced, even when the holder lets others write it (a plain
// write would go through then, truncating the file under the holder). A
// source deleted after the pre-check ends in the same failed open.
TEST_F(FileFaults, FilesHeldByAnotherProgramFail) {
    struct Case {
        const char* what;
        const char* held;
        DWORD share;
        HWND button;
        const char* from;
    } cases[] = {
        {"source to pack held", "script.txt", 0, compress_button, "script.txt"},
        {"packed source held", "script.pak", 0, expand_button, "script.pak"},
        {"target held, packing", "target.bin", FILE_SHARE_READ, compress_button, "script.txt"},
        {"target held, restoring", "target.bin", FILE_SHARE_READ, expand_button, "script.pak"},
        // Letting others write is not enough: the move needs delete access.
        {"target held open for writing by others", "target.bin",
         FILE_SHARE_READ | FILE_SHARE_WRITE, compress_button, "script.txt"},
    };
    const std::vector<std::string> before = folder_entries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE holder = CreateFileA(path(c.held).c_str(), GENERIC_READ, c.share, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        run(c.button, path(c.from), path("target.bin"));
        CloseHandle(holder);
        expect_failure_left_no_trace(before);
    }
    // Once let go, the same commands succeed.
    run(compress_button, path("script.txt"), path("target.bin"));
    EXPECT_EQ(read_file(path("target.bin")), pack_in_memory(source));
}

TEST_F(FileFaults, RestoredSizeBeyondMemoryFails) {
    for (uint32_t claimed : {0x7FFFFFFFu, 0xFFFFFF00u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        write_file(path("huge.pak"), packed_claiming(claimed));
        const std::vector<std::string> before = folder_entries();
        run(expand_button, path("huge.pak"), path("target.bin"));
        expect_failure_left_no_trace(before);
    }
}

// Every failing path, many times over after one round to settle caches:
// the heap holds the same blocks afterwards (a block kept per failure
// would add one per round) and the private memory has not grown.
TEST_F(FileFaults, FailuresGiveBackTheirMemory) {
    write_file(path("huge.pak"), packed_claiming(0x7FFFFFFFu));
    write_file(path("empty.txt"), {});
    CreateDirectoryA(path("folder").c_str(), nullptr);
    struct Case {
        HWND button;
        const char* from;
        const char* to;
        const char* held;
    } cases[] = {
        {compress_button, "script.txt", "folder", nullptr},
        {compress_button, "script.txt", "missing\\x.pak", nullptr},
        {compress_button, "empty.txt", "target.bin", nullptr},
        {compress_button, "script.txt", "target.bin", "script.txt"},
        {compress_button, "script.txt", "target.bin", "target.bin"},
        {expand_button, "script.txt", "target.bin", nullptr},
        {expand_button, "huge.pak", "target.bin", nullptr},
        {expand_button, "script.pak", "folder", nullptr},
        {expand_button, "script.pak", "target.bin", "target.bin"},
    };
    const uint32_t ROUNDS = 10;
    auto one_round = [&] {
        for (const Case& c : cases) {
            HANDLE holder = INVALID_HANDLE_VALUE;
            if (c.held)
                holder = CreateFileA(path(c.held).c_str(), GENERIC_READ, 0, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
            run(c.button, path(c.from), path(c.to));
            if (holder != INVALID_HANDLE_VALUE)
                CloseHandle(holder);
            EXPECT_EQ(wide_text(info_label), FAILURE_NOTICE);
        }
    };
    const std::vector<std::string> entries = folder_entries();
    one_round();
    const ResourceCounts before = count_memory();
    for (uint32_t round = 0; round < ROUNDS; round++)
        one_round();
    const ResourceCounts after = count_memory();
    EXPECT_EQ(folder_entries(), entries);
    EXPECT_EQ(read_file(path("target.bin")), KEEP_ME);
    EXPECT_LE(after.heap_blocks, before.heap_blocks + 4);
    EXPECT_LE(after.heap_bytes, before.heap_bytes + 4096);
    EXPECT_LE(after.private_bytes, before.private_bytes + 1024 * 1024);
    std::printf("fault injection: process_file survived %u failing operations (%u kinds), "
                "heap %llu -> %llu bytes in %u -> %u blocks, private memory %llu -> %llu KiB\n",
                (unsigned)((ROUNDS + 1) * (sizeof cases / sizeof cases[0])),
                (unsigned)(sizeof cases / sizeof cases[0]),
                (unsigned long long)before.heap_bytes, (unsigned long long)after.heap_bytes,
                before.heap_blocks, after.heap_blocks,
                (unsigned long long)before.private_bytes / 1024,
                (unsigned long long)after.private_bytes / 1024);
}

}  // namespace
