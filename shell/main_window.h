#pragma once
#include <windows.h>

// The main window's fixed outer size, frame and caption included.
constexpr int MAIN_WINDOW_WIDTH = 408;
constexpr int MAIN_WINDOW_HEIGHT = 436;

// Caption, system menu and minimise box; no sizing border, no maximise box.
constexpr DWORD MAIN_WINDOW_STYLE = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Where a window of `window_extent` pixels starts so that it is centred on
// a screen of `screen_extent` pixels: half the difference, rounded down,
// negative when the screen is the smaller.
int centred_origin(int screen_extent, int window_extent);

// Registers the window class named `caption` and creates the main window,
// visible and centred on the primary screen. Returns it, or null when
// registration or creation fails.
HWND create_main_window(const char* caption);

// The window procedure of the main window: builds the layout on WM_CREATE,
// dispatches clicks by the handle of the sending control, and routes
// static-control colouring and dropped files.
LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
