// set_tools_enabled locks exactly the listed controls and the Close item,
// pump_progress moves the bar and keeps the window alive through a quit
// request, and show_failure puts the notice in place of the bar.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include "shell/busy_state.h"
#include "shell/controls.h"
#include "tests/gui/window_fixture.h"

namespace {

using BusyState = MainWindowTest;

std::vector<HWND> tool_controls() {
    std::vector<HWND> tools;
    for (HWND* field : edit_fields)
        tools.push_back(*field);
    for (HWND* button : push_buttons)
        tools.push_back(*button);
    tools.push_back(standard_checkbox);
    return tools;
}

UINT close_item_state() {
    return GetMenuState(system_menu, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED);
}

TEST_F(BusyState, LocksAndUnlocksTheToolsAndTheCloseItem) {
    std::vector<HWND> tools = tool_controls();
    std::vector<HWND> others;
    for (HWND child : child_controls(window))
        if (std::find(tools.begin(), tools.end(), child) == tools.end())
            others.push_back(child);
    ASSERT_EQ(tools.size(), 18u);
    ASSERT_EQ(others.size(), 16u);  // machine code field, labels, boxes, info, bar

    set_tools_enabled(false);
    for (HWND tool : tools)
        EXPECT_FALSE(IsWindowEnabled(tool));
    for (HWND other : others)
        EXPECT_TRUE(IsWindowEnabled(other));
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(close_item_state(), (UINT)(MF_GRAYED | MF_DISABLED));

    set_tools_enabled(true);
    for (HWND tool : tools)
        EXPECT_TRUE(IsWindowEnabled(tool));  // decode_button too, box or not
    EXPECT_EQ(close_item_state(), 0u);
}

TEST_F(BusyState, PumpProgressMovesTheBarAndDispatchesTheQueue) {
    SendMessageA(standard_checkbox, BM_SETCHECK, BST_CHECKED, 0);
    // Dispatched only if pump_progress drains the queue.
    PostMessageA(window, WM_COMMAND, 0, (LPARAM)standard_checkbox);
    pump_progress(37);
    EXPECT_EQ(SendMessageA(progress_bar, PBM_GETPOS, 0, 0), 37);
    EXPECT_TRUE(IsWindowEnabled(decode_button));
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(BusyState, QuitRequestDuringProgressIsDropped) {
    PostQuitMessage(0);
    pump_progress(50);
    MSG message;
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(SendMessageA(progress_bar, PBM_GETPOS, 0, 0), 50);
}

TEST_F(BusyState, ShowFailureSwapsBarForNotice) {
    ShowWindow(info_label, SW_HIDE);
    ShowWindow(progress_bar, SW_SHOW);
    show_failure();
    EXPECT_FALSE(has_visible_style(progress_bar));
    EXPECT_TRUE(IsWindowVisible(info_label));
    EXPECT_EQ(wide_text(info_label), L"发生错误，文件未被压缩/解压或读写文件出错。");
}

}  // namespace
