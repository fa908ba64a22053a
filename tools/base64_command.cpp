#include <cstring>

#include "common/text_resources.h"
#include "resources/resource_ids.h"
#include "tools/base64.h"
#include "tools/text_commands.h"

namespace {

// The field reads at most 259 bytes; their encoding, the longest result,
// is 348 characters, so the output buffer never fills and its zero fill
// always ends the text.
constexpr uint32_t input_size = FIELD_TEXT_SIZE;
constexpr uint32_t output_size = 520;

// The longest result that is shown; a longer one (only encoding of 193
// bytes or more gets there) gives way to message 123.
constexpr int longest_shown_result = 258;

}  // namespace

void base64_convert(bool encode, Base64Order order, HWND input_edit, HWND output_edit) {
    char input[input_size] = {};
    char output[output_size] = {};
    GetWindowTextA(input_edit, input, input_size);
    uint32_t n = (uint32_t)lstrlenA(input);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input);

    // Decoding is in the standard order whatever `order` says: it is the
    // only order with a decoder, and the window offers decoding only while
    // it is selected.
    if (encode)
        b64_encode(order, bytes, n, output);
    else if (n != 0 && n % 4 == 0)
        b64_decode_standard(input, n, reinterpret_cast<uint8_t*>(output));

    if (lstrlenA(output) > longest_shown_result) {
        std::memset(output, 0, sizeof output);
        load_text(TEXT_INPUT_TOO_LONG, output);
    }
    // Shown as a zero-terminated text: decoded bytes up to their first zero.
    SetWindowTextA(output_edit, output);
}
