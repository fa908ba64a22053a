#include <cstring>

#include "common/text_resources.h"
#include "shell/controls.h"
#include "tools/base64.h"
#include "tools/text_commands.h"

namespace {

// The field reads at most 259 bytes; their encoding, the longest result,
// is 348 characters, so the output buffer never fills and its zero fill
// always ends the text.
constexpr uint32_t input_size = 260;
constexpr uint32_t output_size = 520;

// Results longer than this do not fit the output field's 259 readable
// characters and give way to message 123.
constexpr int longest_shown_result = 258;
constexpr uint32_t too_long_message = 123;

}  // namespace

int base64_convert(int encode) {
    char input[input_size] = {};
    char output[output_size] = {};
    GetWindowTextA(b64_input_edit, input, input_size);
    uint32_t n = (uint32_t)lstrlenA(input);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input);

    bool convert = encode || (n != 0 && n % 4 == 0);
    if (convert) {
        bool standard = SendMessageA(standard_checkbox, BM_GETCHECK, 0, 0) != 0;
        // Only the standard order has a decoder; the window offers decoding
        // only while it is selected, and any other request uses it too.
        if (!encode)
            b64_decode_standard(input, n, reinterpret_cast<uint8_t*>(output));
        else if (standard)
            b64_encode_standard(bytes, n, output);
        else
            b64_encode_low_first(bytes, n, output);
    }

    // Decoded bytes show up to their first zero, as any ANSI text would.
    if (lstrlenA(output) > longest_shown_result) {
        std::memset(output, 0, sizeof output);
        load_text(too_long_message, output);
    }
    SetWindowTextA(b64_output_edit, output);
    return 0;
}
