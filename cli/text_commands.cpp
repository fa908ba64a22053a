// The text is taken as bytes, as the window takes its fields' ANSI bytes:
// an argument in the window's form (argument_bytes), or standard input with
// "-" as it comes. With --gbk, UTF-8 is converted to code page 936 first.
// Unlike the window's fields (259 bytes at most) a text has no length limit.
#include "cli/text_commands.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/code_page.h"
#include "cli/input_file.h"
#include "cli/platform_files.h"
#include "cli/standard_output.h"
#include "tools/base64.h"
#include "tools/machine_code.h"
#include "tools/md5.h"

namespace {

int fail_text(const CommandLine* line, const std::string& cause) {
    std::fprintf(stderr, "morva-pack: %s: %s\n", command_name(line->command), cause.c_str());
    return EXIT_SOME_FAILED;
}

// The text's bytes: the operand, or standard input for "-".
int text_of(const CommandLine* line, std::string* text, std::string* cause) {
    const char* operand = line->operands[0];
    int from_stdin = std::strcmp(operand, "-") == 0;
    if (from_stdin) {
        InputData input;
        if (!read_input(operand, &input, cause)) {
            *cause = std::string("standard input: ") + *cause;
            return 0;
        }
        text->assign((const char*)input.bytes, input.size);
        free_input(&input);
        if (line->gbk) {
            std::string converted;
            if (!utf8_to_code_page_936(*text, &converted, cause))
                return 0;
            *text = converted;
        }
        return 1;
    }
    return argument_bytes(operand, line->gbk, text, cause);
}

// A write error on standard output is reported when main finishes it.
int print_line(const char* text, uint32_t length) {
    std::string line(text, length);
    line += '\n';
    stdout_write(line.data(), line.size());
    return EXIT_ALL_DONE;
}

int run_md5(const std::string& text) {
    const char* digest = md5_text_hex(text.data(), (uint32_t)text.size());
    return print_line(digest, (uint32_t)std::strlen(digest));
}

int run_base64_encode(const CommandLine* line, const std::string& text) {
    uint32_t size = (uint32_t)text.size();
    char* encoded = (char*)std::malloc(b64_encoded_length(size) + 1);
    if (!encoded)
        return fail_text(line, "not enough memory");
    const uint8_t* bytes = (const uint8_t*)text.data();
    uint32_t length = b64_encode(line->base64_order, bytes, size, encoded);
    print_line(encoded, length);
    std::free(encoded);
    return EXIT_ALL_DONE;
}

// The window decodes only a text whose length is a non-zero multiple of 4
// and shows nothing for any other; here that is a failure with its reason,
// and an empty text decodes to no bytes.
int run_base64_decode(const CommandLine* line, const std::string& text) {
    uint32_t length = (uint32_t)text.size();
    if (length % 4 != 0) {
        char cause[96];
        std::snprintf(cause, sizeof cause,
                      "the text's length (%u bytes) is not a multiple of 4", length);
        return fail_text(line, cause);
    }
    uint8_t* decoded = (uint8_t*)std::malloc(length / 4 * 3 + 1);
    if (!decoded)
        return fail_text(line, "not enough memory");
    uint32_t size = length ? b64_decode_standard(text.data(), length, decoded) : 0;
    // Bytes, not text: no line end is added or translated.
    set_binary_mode(stdout);
    stdout_write(decoded, size);
    std::free(decoded);
    return EXIT_ALL_DONE;
}

}  // namespace

int run_text_command(const CommandLine* line) {
    if (line->command == COMMAND_HWCODE) {
        char code[16] = {0};
        format_machine_code(code);
        return print_line(code, (uint32_t)std::strlen(code));
    }
    std::string text, cause;
    if (!text_of(line, &text, &cause))
        return fail_text(line, cause);
    if (line->command == COMMAND_MD5)
        return run_md5(text);
    if (line->decode)
        return run_base64_decode(line, text);
    return run_base64_encode(line, text);
}
