// Both window programs are linked large-address-aware, and a file of about
// 700 MB packs and restores in the window: the source, the packed output
// room and the engine's tables need more than the 2 GiB a 32-bit process
// has without it.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "shell/controls.h"
#include "tests/gui/file_test_folder.h"

namespace {

// With CHUNK this makes 166 full chunks of 4,194,304 bytes and a last one of 3,745,536, which is
// why the loops below cut the length with std::min.
const uint32_t LARGE_SIZE = 700u * 1000 * 1000;
const uint32_t CHUNK = 4u << 20;

// Reads only the file header, which has the same layout in a loaded module and in the raw bytes of
// an executable, so one check serves both callers.
bool large_address_aware(const IMAGE_NT_HEADERS* headers) {
    return (headers->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE) != 0;
}

// The bytes at `offset` of the large file: a random block of 4 KiB over and
// over, each copy with its own first bytes, so that it packs quickly
// without being one repeated byte.
void fill_large(uint8_t* into, uint64_t offset, uint32_t length, const Bytes& block) {
    // The value depends only on the absolute position, so any chunk can be made again later
    // without keeping the file in memory. The first four bytes of a copy hold its index, low byte
    // first: copy 300 starts with 44, 1, 0, 0.
    for (uint32_t i = 0; i < length; i++) {
        uint64_t at = offset + i;
        uint32_t in_block = (uint32_t)(at % block.size());
        into[i] = in_block < 4 ? (uint8_t)(at / block.size() >> (8 * in_block)) : block[in_block];
    }
}

// This program is examined through its loaded module, the helper through the first 4096 bytes of
// its file, so the helper need not be started.
TEST(LargeAddress, BothWindowProgramsAreLargeAddressAware) {
    BYTE* self = (BYTE*)GetModuleHandleA(nullptr);
    EXPECT_TRUE(large_address_aware(
        (IMAGE_NT_HEADERS*)(self + ((IMAGE_DOS_HEADER*)self)->e_lfanew)));

    HANDLE file = CreateFileA(MORVA_HELPER_EXE, GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << MORVA_HELPER_EXE;
    std::vector<BYTE> head(4096);
    DWORD read = 0;
    ReadFile(file, head.data(), (DWORD)head.size(), &read, nullptr);
    CloseHandle(file);
    ASSERT_EQ(read, head.size());
    LONG at = ((IMAGE_DOS_HEADER*)head.data())->e_lfanew;
    // Keeps the 24 bytes of signature and file header inside the buffer: from 3999 they end at
    // 4023, below 4096.
    ASSERT_LT(at, 4000);
    EXPECT_TRUE(large_address_aware((IMAGE_NT_HEADERS*)(head.data() + at)));
}

using LargeFile = FileTestFolder;

// Writes the file in chunks, packs and restores it through the window, then compares the result
// with freshly generated chunks.
TEST_F(LargeFile, SevenHundredMegabytesPackAndRestore) {
    std::mt19937 generator(21);
    Bytes block(4096);
    for (uint8_t& byte : block)
        byte = (uint8_t)generator();
    std::vector<uint8_t> chunk(CHUNK), back(CHUNK);

    HANDLE file = CreateFileA(path("large.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    for (uint64_t offset = 0; offset < LARGE_SIZE; offset += CHUNK) {
        uint32_t length = (uint32_t)std::min<uint64_t>(CHUNK, LARGE_SIZE - offset);
        fill_large(chunk.data(), offset, length, block);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file, chunk.data(), length, &written, nullptr) && written == length);
    }
    CloseHandle(file);

    DWORD started = GetTickCount();
    run(compress_button, path("large.bin"), path("large.pak"));
    DWORD packed_at = GetTickCount();
    // Stops here if packing failed, since the restore would have no valid input.
    ASSERT_FALSE(IsWindowVisible(info_label)) << "the failure notice";
    // The disk then need not hold the source beside the restored copy.
    DeleteFileA(path("large.bin").c_str());
    run(expand_button, path("large.pak"), path("large.out"));
    DWORD restored_at = GetTickCount();
    ASSERT_FALSE(IsWindowVisible(info_label)) << "the failure notice";
    EXPECT_EQ(SendMessageA(progress_bar, PBM_GETPOS, 0, 0), 100);

    file = CreateFileA(path("large.out").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                       nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    EXPECT_EQ(size.QuadPart, (LONGLONG)LARGE_SIZE);
    // UINT64_MAX stands for no difference found. A failed or short read counts as a difference
    // too, and the first one ends the loop, so the message gives the start of the earliest bad
    // chunk.
    uint64_t first_difference = UINT64_MAX;
    for (uint64_t offset = 0; offset < LARGE_SIZE && first_difference == UINT64_MAX;
         offset += CHUNK) {
        uint32_t length = (uint32_t)std::min<uint64_t>(CHUNK, LARGE_SIZE - offset);
        fill_large(chunk.data(), offset, length, block);
        DWORD read = 0;
        if (!ReadFile(file, back.data(), length, &read, nullptr) || read != length ||
            std::memcmp(back.data(), chunk.data(), length) != 0)
            first_difference = offset;
    }
    CloseHandle(file);
    EXPECT_EQ(first_difference, UINT64_MAX) << "restored file differs in the chunk at this offset";
    // The times are printed for information only; no limit is checked, so a slow machine does not
    // fail the test.
    std::printf("large file: %u bytes packed in %.1f s, restored in %.1f s in the window\n",
                LARGE_SIZE, (packed_at - started) / 1000.0, (restored_at - packed_at) / 1000.0);
}

}  // namespace
