#include "tools/text_commands.h"

WNDPROC previous_edit_proc = nullptr;

namespace {

// Where the codes are shown; set with the subclass, as the procedure
// receives only the capture field's own handle.
HWND key_code_edit = nullptr;

}  // namespace

LRESULT CALLBACK key_capture_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSCHAR:
        // Swallowed: neither the edit nor the default handling sees the key,
        // so system keys such as Alt+F4 and F10 do nothing here either.
        show_number(key_code_edit, (uint32_t)wParam, "0x%02X");
        return 0;
    default:
        return CallWindowProcA(previous_edit_proc, window, message, wParam, lParam);
    }
}

void subclass_key_capture(HWND capture_edit, HWND code_edit) {
    key_code_edit = code_edit;
    previous_edit_proc = reinterpret_cast<WNDPROC>(GetWindowLongA(capture_edit, GWL_WNDPROC));
    SetWindowLongA(capture_edit, GWL_WNDPROC, reinterpret_cast<LONG>(key_capture_proc));
}
