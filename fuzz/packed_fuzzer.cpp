// The packed-file check and restore on arbitrary files: check_packed
// accepts exactly the files with a whole header, the signature, a matching
// checksum and a size above 0, and restore_packed never reads past the file
// or writes past the original size. Each input is tried as it stands and
// once more with signature and checksum made right (its size mapped by
// fuzz_output_size, in the input's share), so that the restore sees
// arbitrary streams too.
#include <cstddef>
#include <cstring>
#include <memory>

#include "common/bytes.h"
#include "common/checksum.h"
#include "compression/format_constants.h"
#include "compression/packed_file.h"
#include "fuzz/fuzz_support.h"

namespace {

bool header_is_sound(const uint8_t* file, uint32_t len) {
    if (len < PACKED_HEADER_SIZE)
        return false;
    return load_le32(file) == PACKED_SIGNATURE &&
           load_le32(file + PACKED_CHECKSUM_OFFSET) ==
               checksum32(file + PACKED_SIZE_OFFSET, len - PACKED_SIZE_OFFSET) &&
           load_le32(file + PACKED_SIZE_OFFSET) != 0;
}

void check_and_restore(const uint8_t* file, uint32_t len) {
    uint32_t original_size = 0xA5A5A5A5u;
    PackedCheck verdict = check_packed(file, len, &original_size);
    FUZZ_CHECK((verdict == PACKED_OK) == header_is_sound(file, len));
    if (len < PACKED_HEADER_SIZE)
        FUZZ_CHECK(verdict == PACKED_TOO_SHORT);
    if (verdict != PACKED_OK)
        return;
    FUZZ_CHECK(original_size == load_le32(file + PACKED_SIZE_OFFSET));
    if (original_size > FUZZ_MAX_OUTPUT)
        return;
    std::unique_ptr<uint8_t[]> dest(new uint8_t[original_size]);
    reset_progress();
    int result = restore_packed(file, len, dest.get(), record_progress);
    FUZZ_CHECK(result == 0 || result == 1);
    if (result == 1)
        check_progress_after_success();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    if (len > 0xFFFFFFFFu)
        return 0;
    uint32_t file_len = (uint32_t)len;
    check_and_restore(data, file_len);
    if (file_len < PACKED_HEADER_SIZE)
        return 0;

    // An exact copy with the header made to pass, so that the stream
    // behind it reaches the decompressor.
    std::unique_ptr<uint8_t[]> file(new uint8_t[file_len]);
    std::memcpy(file.get(), data, file_len);
    store_le32(file.get(), PACKED_SIGNATURE);
    uint32_t size = fuzz_output_size(load_le32(file.get() + PACKED_SIZE_OFFSET),
                                     fuzz_large_share(data, len));
    store_le32(file.get() + PACKED_SIZE_OFFSET, size);
    store_le32(file.get() + PACKED_CHECKSUM_OFFSET,
               checksum32(file.get() + PACKED_SIZE_OFFSET, file_len - PACKED_SIZE_OFFSET));
    check_and_restore(file.get(), file_len);
    return 0;
}
