#include "shell/busy_state.h"

#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "common/text_resources.h"
#include "resources/resource_ids.h"
#include "shell/controls.h"

void set_tools_enabled(bool enable) {
    for (HWND* field : edit_fields)
        EnableWindow(*field, enable);
    for (HWND* button : push_buttons)
        EnableWindow(*button, enable);
    EnableWindow(standard_checkbox, enable);
    // Greying the Close item also greys the caption's Close button, so the
    // window cannot be closed in the middle of an operation.
    UINT flags = enable ? MF_ENABLED : (MF_GRAYED | MF_DISABLED);
    EnableMenuItem(system_menu, SC_CLOSE, MF_BYCOMMAND | flags);
}

void decode_follows_checkbox() {
    LRESULT checked = SendMessageA(standard_checkbox, BM_GETCHECK, 0, 0);
    EnableWindow(decode_button, checked != BST_UNCHECKED);
}

void pump_progress(int percent) {
    SendMessageA(progress_bar, PBM_SETPOS, (WPARAM)percent, 0);
    // The main window is disabled meanwhile, so what is dispatched here is
    // painting and the like, never a second command. A quit request would
    // end the outer message loop under the running operation: it is lost.
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void show_failure() {
    ShowWindow(progress_bar, SW_HIDE);
    char text[TEXT_BUFFER_SIZE];
    std::memset(text, 0, sizeof text);
    load_text(TEXT_FILE_FAILURE, text);
    SetWindowTextA(info_label, text);
    ShowWindow(info_label, SW_SHOW);
}

namespace {

void enter_busy_state() {
    // The bar keeps its last position until the engine's first report.
    ShowWindow(info_label, SW_HIDE);
    ShowWindow(progress_bar, SW_SHOW);
    set_tools_enabled(false);
}

void leave_busy_state() {
    set_tools_enabled(true);
    decode_follows_checkbox();
}

}  // namespace

uint32_t process_file_while_busy(const char* source, const char* target, FileMode mode) {
    if (!worth_processing(source, target))
        return 1;
    enter_busy_state();
    uint32_t result = process_file(source, target, mode, pump_progress);
    leave_busy_state();
    return result;
}
