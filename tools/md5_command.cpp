/*
 * Hashes one field's text and shows the hex digest in another.
 */
#include "tools/md5.h"
#include "tools/text_commands.h"

void show_md5_of_input(HWND input_edit, HWND output_edit) {
    // Zeroed, so a failed read hashes as empty text.
    char text[FIELD_TEXT_SIZE] = {};
    GetWindowTextA(input_edit, text, sizeof text);
    SetWindowTextA(output_edit, md5_text_hex(text, (uint32_t)lstrlenA(text)));
}
