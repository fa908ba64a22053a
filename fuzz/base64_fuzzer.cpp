// The Base64 coders on arbitrary bytes: decoding any text stays inside the
// output it was given (exact buffers, so AddressSanitizer sees one byte too
// far) and writes what it says; both encoders write exactly
// b64_encoded_length characters, all from the alphabet or "="; and the
// standard decoder gives back what the standard encoder made.
#include <cstddef>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_support.h"
#include "tools/base64.h"

namespace {

bool is_base64_char(char c) {
    return c == '=' || std::memchr(b64_alphabet, c, 64) != nullptr;
}

void check_encoding(const char* text, uint32_t length, uint32_t n) {
    FUZZ_CHECK(length == b64_encoded_length(n));
    for (uint32_t i = 0; i < length; i++)
        FUZZ_CHECK(text[i] != 0 && is_base64_char(text[i]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t len) {
    if (len > 1u << 20)
        return 0;
    uint32_t n = (uint32_t)len;

    // The input as text to decode.
    uint32_t capacity = 3 * (n / 4);
    std::unique_ptr<uint8_t[]> decoded(new uint8_t[capacity ? capacity : 1]);
    uint32_t decoded_len = b64_decode_standard(reinterpret_cast<const char*>(data), n, decoded.get());
    FUZZ_CHECK(decoded_len <= capacity);
    if (n >= 4)
        FUZZ_CHECK(decoded_len + 2 >= capacity);

    // The input as bytes to encode, in both orders.
    uint32_t encoded_cap = b64_encoded_length(n);
    std::unique_ptr<char[]> encoded(new char[encoded_cap ? encoded_cap : 1]);
    check_encoding(encoded.get(), b64_encode_low_first(data, n, encoded.get()), n);
    uint32_t encoded_len = b64_encode_standard(data, n, encoded.get());
    check_encoding(encoded.get(), encoded_len, n);
    if (n == 0)
        return 0;
    std::unique_ptr<uint8_t[]> back(new uint8_t[3 * (encoded_len / 4)]);
    FUZZ_CHECK(b64_decode_standard(encoded.get(), encoded_len, back.get()) == n);
    FUZZ_CHECK(std::memcmp(back.get(), data, n) == 0);
    return 0;
}
