#include "shell/startup.h"

#include <commctrl.h>

#include <cstring>

#include "common/text_resources.h"
#include "resources/resource_ids.h"
#include "shell/controls.h"
#include "shell/main_window.h"

HWND start_main_window() {
    program_instance = GetModuleHandleA(nullptr);
    // Registers the progress bar class among others.
    InitCommonControls();
    // The caption is the class name too.
    char caption[TEXT_BUFFER_SIZE];
    std::memset(caption, 0, sizeof caption);
    load_text(TEXT_CAPTION, caption);
    return create_main_window(caption);
}

void run_message_loop() {
    // No accelerators and no dialog navigation: every message goes straight
    // to its window.
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}
