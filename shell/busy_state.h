#pragma once
// The busy state around a file operation: the controls locked and
// unlocked, the progress bar moved while the engine works, and the failure
// notice in place of the bar.
#include <cstdint>

#include "compression/file_operation.h"

// Enables or disables the nine kept edit fields, the eight push buttons and
// standard_checkbox, in list order, then the system menu's Close item
// (greyed while disabled). Enabling also enables decode_button; the caller
// sets it after the box again.
void set_tools_enabled(bool enable);

// Enables decode_button exactly while standard_checkbox is checked:
// decoding exists only in the standard order.
void decode_follows_checkbox();

// The engines' progress callback: moves the progress bar to `percent` and
// drains the thread's message queue so that the window repaints while the
// engine works. A WM_QUIT found in the queue is dropped.
void pump_progress(int percent);

// Hides the progress bar and shows the failure notice in info_label.
void show_failure();

// The file command: when there is work (worth_processing), shows the bar in
// place of info_label, locks the tools, runs process_file with
// pump_progress, and unlocks them again, decode_button after the box.
// Returns process_file's result, or 1 when there was nothing to do.
uint32_t process_file_while_busy(const char* source, const char* target, FileMode mode);
