#include "shell/controls.h"
#include "tools/md5.h"
#include "tools/text_commands.h"

void show_md5_of_input() {
    char text[FIELD_TEXT_SIZE] = {};
    GetWindowTextA(md5_input_edit, text, sizeof text);
    SetWindowTextA(md5_output_edit, md5_text_hex(text, (uint32_t)lstrlenA(text)));
}
