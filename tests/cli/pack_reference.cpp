// pack_reference: packs or restores one file straight through the in-memory
// engines, with no command-line logic in between, so the tests can prove
// that morva-pack writes exactly the bytes the engines give.
//
//   pack_reference pack IN OUT
//   pack_reference unpack IN OUT
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compression/packed_file.h"

namespace {

int read_file(const char* path, std::vector<uint8_t>* bytes) {
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return 0;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + got);
    std::fclose(file);
    return 1;
}

int write_file(const char* path, const uint8_t* data, uint32_t size) {
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return 0;
    int ok = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<uint8_t> in;
    if (argc != 4 || !read_file(argv[2], &in) || in.empty()) {
        std::fprintf(stderr, "usage: pack_reference pack|unpack IN OUT (IN not empty)\n");
        return 2;
    }
    uint32_t size = (uint32_t)in.size();
    std::vector<uint8_t> out;
    uint32_t out_size = 0;
    if (std::strcmp(argv[1], "pack") == 0) {
        out.resize(packed_capacity(size));
        out_size = pack_buffer(in.data(), size, out.data(), (uint32_t)out.size(), nullptr);
    } else if (check_packed(in.data(), size, &out_size) == PACKED_OK) {
        out.resize(out_size);
        if (!restore_packed(in.data(), size, out.data(), nullptr))
            out_size = 0;
    }
    if (out_size == 0 || !write_file(argv[3], out.data(), out_size)) {
        std::fprintf(stderr, "pack_reference: %s failed\n", argv[1]);
        return 1;
    }
    return 0;
}
