#pragma once
// A fresh main window for every test, made by the program's own start-up
// code, and the helpers that the window tests share.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

// One window as its creator asked for it, before the window class had a
// say in its styles.
struct CreationRequest {
    HWND window;
    HWND parent;
    std::string class_name;
    DWORD style;
    DWORD ex_style;
    int x, y, width, height;
    HMENU menu_or_id;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    HWND window = nullptr;
    // Every window that start-up created on this thread, in order.
    std::vector<CreationRequest> created;
};

// The main window's children in their order among siblings, which is their
// creation order.
std::vector<HWND> child_controls(HWND window);

// A control's text as the window stores it, in UTF-16.
std::wstring wide_text(HWND control);
// A control's text in the ANSI code page.
std::string ansi_text(HWND control);

// The control's rectangle in the client coordinates of its parent.
RECT client_rect_in_parent(HWND control);

// Whether the window has WS_VISIBLE itself (not whether it can be seen).
bool has_visible_style(HWND control);

// Dispatches whatever is queued, dropping a quit request.
void drain_messages();

// A message-only window of its own class `class_name` run by `proc`: a
// probe to post to, whose procedure sees the window while the program runs
// an inner message loop. Null if it could not be made. destroy_probe
// removes the window and its class again.
HWND create_probe(const char* class_name, WNDPROC proc);
void destroy_probe(HWND probe, const char* class_name);

// Clicks a button the way the mouse would: BM_CLICK, which makes it notify
// its parent.
void click(HWND button);
