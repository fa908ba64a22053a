#pragma once
// The window's side of the text tools: what the buttons of the first three
// panels do, the key-capture field and the colours of three controls.
// Win32 only; the conversions themselves are in md5.h, base64.h and
// machine_code.h.
#include <windows.h>

#include <cstdint>

// md5_button: the digest of md5_input_edit's text shown in md5_output_edit.
void show_md5_of_input();

// encode_button (encode 1) and decode_button (encode 0): b64_input_edit
// converted into b64_output_edit in the order standard_checkbox selects.
int base64_convert(int encode);

// pick_colour_button: runs the colour dialog; a confirmed colour becomes
// chosen_colour and is shown in colour_code_edit as "0x%06X".
void pick_colour(HWND main_window);

// The colour last confirmed in the dialog (0x00BBGGRR) and its complement;
// both no_colour_chosen, which no dialog result can equal, until then.
constexpr COLORREF no_colour_chosen = 0xFFFFFFFF;
extern COLORREF chosen_colour;
extern COLORREF inverse_colour;

// Prints `value` with a wsprintfA format and sets it as the window's text.
int show_number(HWND window, uint32_t value, const char* format);

// The answer to WM_CTLCOLORSTATIC for colour_code_edit, key_capture_edit
// and info_label: sets the text colour and mode on the device context and
// returns the background brush, or nullptr for default handling.
HBRUSH static_control_colours(HDC device_context, HWND control);

// Key capture: key_capture_proc shows the code of every key-down and
// character message that reaches key_capture_edit in key_code_edit and
// swallows it; the rest goes to previous_edit_proc, the edit's own
// procedure. subclass_key_capture installs it on the field.
extern WNDPROC previous_edit_proc;
LRESULT CALLBACK key_capture_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void subclass_key_capture(HWND edit);
