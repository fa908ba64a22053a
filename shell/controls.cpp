/*
 * Defines the handles the shell's code shares, null at start, and two tables through which
 * set_tools_enabled walks them.
 */
#include "shell/controls.h"

HINSTANCE program_instance = nullptr;
HMENU system_menu = nullptr;

HWND md5_input_edit = nullptr;
HWND md5_output_edit = nullptr;
HWND b64_input_edit = nullptr;
HWND b64_output_edit = nullptr;
HWND colour_code_edit = nullptr;
HWND key_code_edit = nullptr;
HWND key_capture_edit = nullptr;
HWND source_file_edit = nullptr;
HWND target_file_edit = nullptr;

HWND md5_button = nullptr;
HWND encode_button = nullptr;
HWND decode_button = nullptr;
HWND pick_colour_button = nullptr;
HWND source_browse_button = nullptr;
HWND target_browse_button = nullptr;
HWND compress_button = nullptr;
HWND expand_button = nullptr;

HWND standard_checkbox = nullptr;
HWND progress_bar = nullptr;
HWND info_label = nullptr;

// Holds the variables' addresses, not their values, so a loop sees the handles as they are when it
// runs. Too few entries for the count would leave null pointers to dereference.
HWND* const edit_fields[EDIT_FIELD_COUNT] = {
    &md5_input_edit,   &md5_output_edit, &b64_input_edit,
    &b64_output_edit,  &colour_code_edit, &key_code_edit,
    &key_capture_edit, &source_file_edit, &target_file_edit,
};

// decode_button is included, so enabling the whole table must be followed by
// decode_follows_checkbox.
HWND* const push_buttons[PUSH_BUTTON_COUNT] = {
    &md5_button,           &encode_button,        &decode_button,
    &pick_colour_button,   &source_browse_button, &target_browse_button,
    &compress_button,      &expand_button,
};
