#pragma once
#include <windows.h>

// Creates the 34 child controls of the main window, once, while it handles
// WM_CREATE, and fills the program-wide control handles. A control that
// cannot be created is skipped; the rest are still made.
void build_layout(HWND window);

// How many characters the user may type into each of the first eight kept
// edit fields.
constexpr WPARAM TYPING_LIMIT = 260;
