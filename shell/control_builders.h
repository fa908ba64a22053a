#pragma once
// The builders that make the main window's child controls: each creates
// one control with the program instance and control identifier 0, gives it
// the shared font when it was created, and returns its handle (null when
// creation failed).
#include <windows.h>
#include <commctrl.h>

// Window styles of the control table's style sets. Every control is a
// visible child.
constexpr DWORD STYLE_GROUP = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;              // 0x50000007
constexpr DWORD STYLE_LABEL = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_EDITCONTROL; // 0x50002000
constexpr DWORD STYLE_PUSH = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_PUSHLIKE; // 0x50001000
constexpr DWORD STYLE_CHECK = WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX;         // 0x50000003
constexpr DWORD STYLE_BAR = WS_CHILD | WS_VISIBLE | PBS_SMOOTH;                // 0x50000001

// What an edit field adds to WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL.
constexpr DWORD EDIT_INPUT = WS_BORDER | ES_LEFT;                  // 0x50800080 in all
constexpr DWORD EDIT_OUTPUT = WS_BORDER | ES_LEFT | ES_READONLY;   // 0x50800880
constexpr DWORD EDIT_CODE = ES_CENTER | ES_READONLY;               // 0x50000881

constexpr int GROUP_BOX_X = 4;
constexpr int GROUP_BOX_WIDTH = 392;
constexpr int PUSH_BUTTON_HEIGHT = 24;
constexpr int LABEL_HEIGHT = 20;
constexpr int EDIT_HEIGHT = 20;

HWND create_button(const char* text, int x, int y, int width, int height, HWND parent,
                   HFONT font, DWORD style);
HWND create_group_box(const char* text, int y, int height, HWND parent, HFONT font);
HWND create_push_button(const char* text, int x, int y, int width, HWND parent, HFONT font);
HWND create_label(const char* text, int x, int y, int width, HWND parent, HFONT font);
// `text` may be null: the field starts empty.
HWND create_edit(DWORD extra_styles, DWORD ex_style, const char* text, int x, int y, int width,
                 HWND parent, HFONT font);
