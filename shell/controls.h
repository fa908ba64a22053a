#pragma once
// The program-wide handles of the main window and the controls that the
// program talks to after creating them. build_layout fills the control
// handles once, while the main window is created; they stay valid for the
// life of the window. A control that could not be created keeps a null
// handle, which matches no sender and makes every message to it fail.
#include <windows.h>

#include <cstdint>

// The module handle of the program's own image; every window creation and
// resource load names it.
extern HINSTANCE program_instance;

// The main window's system menu; its Close item is greyed while a file
// operation runs.
extern HMENU system_menu;

// Edit fields, in list order.
extern HWND md5_input_edit;
extern HWND md5_output_edit;
extern HWND b64_input_edit;
extern HWND b64_output_edit;
extern HWND colour_code_edit;
extern HWND key_code_edit;
extern HWND key_capture_edit;
extern HWND source_file_edit;
extern HWND target_file_edit;

// Push buttons, in list order.
extern HWND md5_button;
extern HWND encode_button;
extern HWND decode_button;
extern HWND pick_colour_button;
extern HWND source_browse_button;
extern HWND target_browse_button;
extern HWND compress_button;
extern HWND expand_button;

// Kept on their own.
extern HWND standard_checkbox;
extern HWND progress_bar;
extern HWND info_label;

// The two kept lists, as pointers to the handles above in their order. The
// busy state walks both; the typing limit goes to the first eight fields.
constexpr uint32_t EDIT_FIELD_COUNT = 9;
constexpr uint32_t PUSH_BUTTON_COUNT = 8;
extern HWND* const edit_fields[EDIT_FIELD_COUNT];
extern HWND* const push_buttons[PUSH_BUTTON_COUNT];
