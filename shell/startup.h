#pragma once
#include <windows.h>

// Start-up up to the message loop: takes the program instance, initialises
// the common controls, loads the caption and creates the main window.
// Returns the window, or null when it could not be made.
HWND start_main_window();

// Runs the message loop until the quit message arrives.
void run_message_loop();
