#pragma once
// The window's side of the text tools: what the buttons of the first three
// panels do, the key-capture field and the colours of three controls.
// Win32 only; the conversions themselves are in md5.h, base64.h and
// machine_code.h. Each command works on the window handles it is given.
#include <windows.h>

#include <cstdint>

#include "tools/base64.h"

// Every field text and path of the window is read into a buffer of this
// many characters: at most 259 characters and the terminator.
constexpr uint32_t FIELD_TEXT_SIZE = 260;

// The digest of input_edit's text shown in output_edit.
void show_md5_of_input(HWND input_edit, HWND output_edit);

// input_edit's text encoded in `order` (encode true), or decoded in the
// standard order (encode false), shown in output_edit. Only the standard
// order has a decoder, so `order` matters only when encoding.
void base64_convert(bool encode, Base64Order order, HWND input_edit, HWND output_edit);

// Runs the colour dialog owned by main_window; a confirmed colour becomes
// chosen_colour and is shown in colour_code_edit as "0x%06X".
void pick_colour(HWND main_window, HWND colour_code_edit);

// The colour last confirmed in the dialog (0x00BBGGRR) and its complement;
// both no_colour_chosen, which no dialog result can equal, until then.
constexpr COLORREF no_colour_chosen = 0xFFFFFFFF;
extern COLORREF chosen_colour;
extern COLORREF inverse_colour;

// Prints `value` with a wsprintfA format and sets it as the window's text.
int show_number(HWND window, uint32_t value, const char* format);

// The three controls that paint in colours of their own.
struct ColouredControls {
    HWND colour_code_edit;  // the chosen colour on its complement
    HWND key_capture_edit;  // black on white, though read-only
    HWND info_label;        // the failure notice in red
};

// The answer to WM_CTLCOLORSTATIC for one of `controls`: sets the text
// colour and mode on the device context and returns the background brush,
// or nullptr for default handling (any other control).
HBRUSH static_control_colours(HDC device_context, HWND control, const ColouredControls& controls);

// Key capture: key_capture_proc shows the code of every key-down and
// character message that reaches the capture field in the code field and
// swallows it; the rest goes to previous_edit_proc, the edit's own
// procedure. subclass_key_capture installs it on capture_edit and makes
// code_edit the field the codes go to.
extern WNDPROC previous_edit_proc;
LRESULT CALLBACK key_capture_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void subclass_key_capture(HWND capture_edit, HWND code_edit);
