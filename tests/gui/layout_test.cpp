// build_layout makes the 34 controls of the table in order, with their
// classes, texts, places, styles and fonts, the start-up states and the
// typing limits, and standard_checkbox drives decode_button.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "shell/controls.h"
#include "tests/gui/window_fixture.h"

namespace {

// Each value includes WS_CHILD and WS_VISIBLE, since it is the style asked for at creation. A
// control that is hidden or disabled afterwards is adjusted in the test, not here.
const DWORD GROUP = 0x50000007, LABEL = 0x50002000, PUSH = 0x50001000, CHECK = 0x50000003,
            INPUT = 0x50800080, OUTPUT = 0x50800880, CODE = 0x50000881, BAR = 0x50000001;

// What one control must look like, both in the creation request and in the finished window.
struct ControlRow {
    const char* class_name;
    const wchar_t* text;  // null: not known here (the machine hardware code)
    int x, y, width, height;
    DWORD style;
    DWORD ex_style;
    // The address of the handle variable, not its value: the table exists before the window, when
    // the handles are not yet set. The address also identifies a row, as in the comparisons with
    // &progress_bar.
    HWND* kept;  // the program-wide handle, if the control has one
};

// The order matters: row i is compared with the i-th child window and the i-th creation request,
// so a control added in the middle of build_layout needs its row at the same place.
const ControlRow control_table[34] = {
    {"Button", L"字符串MD5编码(SHEL命令设置密码使用)", 4, 8, 392, 80, GROUP, 0, nullptr},
    {"Static", L"输入", 16, 33, 60, 20, LABEL, 0, nullptr},
    {"Static", L"输出", 16, 62, 32, 20, LABEL, 0, nullptr},
    {"Edit", L"", 44, 28, 340, 20, INPUT, 0, &md5_input_edit},
    {"Edit", L"", 44, 58, 284, 20, OUTPUT, 0, &md5_output_edit},
    {"Button", L"计算", 332, 56, 52, 24, PUSH, 0, &md5_button},
    {"Button", L"字符串BASE64编码(ADSL命令加密用户资料使用)", 4, 100, 392, 112, GROUP, 0, nullptr},
    {"Static", L"输入", 16, 125, 32, 20, LABEL, 0, nullptr},
    {"Static", L"输出", 16, 154, 32, 20, LABEL, 0, nullptr},
    {"Edit", L"", 44, 120, 340, 20, INPUT, 0, &b64_input_edit},
    {"Edit", L"", 44, 150, 340, 20, OUTPUT, 0, &b64_output_edit},
    {"Button", L"常规算法", 180, 179, 72, 24, CHECK, 0, &standard_checkbox},
    {"Static", L"机器硬件编码", 16, 184, 80, 20, LABEL, 0, nullptr},
    {"Edit", nullptr, 92, 180, 80, 20, CODE, WS_EX_CLIENTEDGE, nullptr},
    {"Button", L"编码", 252, 178, 60, 24, PUSH, 0, &encode_button},
    {"Button", L"解码", 324, 178, 60, 24, PUSH, 0, &decode_button},
    {"Button", L"颜色代码和按键代码(LOGO、SEND和TEXT命令使用)", 4, 224, 392, 52, GROUP, 0, nullptr},
    {"Static", L"颜色代码", 14, 249, 80, 20, LABEL, 0, nullptr},
    {"Edit", L"", 66, 244, 60, 20, OUTPUT, 0, &colour_code_edit},
    {"Button", L"取颜色", 130, 242, 60, 24, PUSH, 0, &pick_colour_button},
    {"Static", L"按键代码", 206, 249, 80, 20, LABEL, 0, nullptr},
    {"Edit", L"", 258, 244, 60, 20, OUTPUT, 0, &key_code_edit},
    {"Edit", L"在此按键", 324, 244, 60, 20, OUTPUT, 0, &key_capture_edit},
    {"Button", L"压缩/解压文件(用于压缩加密MORVA脚本/资源)", 4, 288, 392, 108, GROUP, 0, nullptr},
    {"Static", L"输入", 16, 312, 80, 20, LABEL, 0, nullptr},
    {"Edit", L"", 44, 308, 284, 20, INPUT, 0, &source_file_edit},
    {"Button", L"浏览", 332, 306, 52, 24, PUSH, 0, &source_browse_button},
    {"Static", L"输出", 16, 342, 80, 20, LABEL, 0, nullptr},
    {"Edit", L"", 44, 336, 284, 20, INPUT, 0, &target_file_edit},
    {"Button", L"浏览", 332, 334, 52, 24, PUSH, 0, &target_browse_button},
    {"Button", L"压缩", 276, 364, 52, 24, PUSH, 0, &compress_button},
    {"Button", L"解压", 332, 364, 52, 24, PUSH, 0, &expand_button},
    {"Static", L"LZSS算法，内存压缩/解压，请不要压缩大文件。", 16, 370, 260, 20, LABEL, 0, &info_label},
    {"msctls_progress32", L"", 18, 366, 252, 20, BAR, 0, &progress_bar},
};

using Layout = MainWindowTest;

// Compares each row twice, with the recorded request and with the live control, because the two
// can differ: the system may alter a style, and start-up code changes some controls after creating
// them.
TEST_F(Layout, ThirtyFourControlsAsTheTableInCreationOrder) {
    std::vector<HWND> children = child_controls(window);
    std::vector<CreationRequest> requests;
    // The record can hold windows with other parents, so only direct children of the main window
    // are kept; otherwise the indexes would not line up with the table.
    for (const CreationRequest& request : created)
        if (request.parent == window)
            requests.push_back(request);
    // Both counts must hold before the loop indexes the lists by row.
    ASSERT_EQ(children.size(), 34u);
    ASSERT_EQ(requests.size(), 34u);
    HFONT shared_font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    for (size_t i = 0; i < 34; i++) {
        const ControlRow& row = control_table[i];
        const CreationRequest& request = requests[i];
        HWND control = children[i];
        // Failure messages count from 1, so "control 14" is control_table[13].
        SCOPED_TRACE("control " + std::to_string(i + 1));

        // As build_layout asked for it.
        EXPECT_EQ(request.window, control);
        // The manifest's Common Controls 6 redirects the standard classes
        // to their versioned names ("6.0.2600.2982!Button" under Wine).
        std::string requested_class = request.class_name.substr(request.class_name.rfind('!') + 1);
        // The text after the last '!' is compared, giving "Button" for a versioned name. Without a
        // '!', rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
        EXPECT_EQ(requested_class, row.class_name);
        EXPECT_EQ(request.style, row.style);
        EXPECT_EQ(request.ex_style, row.ex_style);
        // For a child window this argument is the control id, so every control has id 0, as GWL_ID
        // confirms below. Ids therefore cannot tell the controls apart; their handles can.
        EXPECT_EQ(request.menu_or_id, nullptr);
        EXPECT_EQ(request.x, row.x);
        EXPECT_EQ(request.y, row.y);
        EXPECT_EQ(request.width, row.width);
        EXPECT_EQ(request.height, row.height);

        // As the window reads now.
        char class_name[64] = {};
        GetClassNameA(control, class_name, sizeof class_name);
        EXPECT_STREQ(class_name, row.class_name);
        // The hardware code differs between machines, so that row has null text and its content is
        // not compared.
        if (row.text) {
            EXPECT_EQ(wide_text(control), row.text);
        }
        // Converted to the parent's client coordinates, the same system in which the creation
        // request gives x and y.
        RECT area = client_rect_in_parent(control);
        EXPECT_EQ(area.left, row.x);
        EXPECT_EQ(area.top, row.y);
        EXPECT_EQ(area.right - area.left, row.width);
        EXPECT_EQ(area.bottom - area.top, row.height);

        // Two start-up states show in the style: the bar is hidden and
        // decode_button disabled. Wine's edit control takes WS_BORDER out
        // of its own style when it has no client edge and draws that
        // border itself, so an edit field's border bit is only checked in
        // the request above.
        DWORD style = row.style;
        if (row.kept == &progress_bar)
            style &= ~WS_VISIBLE;
        if (row.kept == &decode_button)
            style |= WS_DISABLED;
        // The mask is applied to both sides, so the border bit of an edit field drops out of the
        // comparison whether or not the control kept it. Other classes are compared in every bit.
        DWORD mask = std::string(row.class_name) == "Edit" ? ~(DWORD)WS_BORDER : ~(DWORD)0;
        EXPECT_EQ((DWORD)GetWindowLongA(control, GWL_STYLE) & mask, style & mask);
        EXPECT_EQ((DWORD)GetWindowLongA(control, GWL_EXSTYLE), row.ex_style);

        EXPECT_EQ(GetWindowLongA(control, GWL_ID), 0);
        HFONT font = (HFONT)SendMessageA(control, WM_GETFONT, 0, 0);
        // A progress bar shows no text here and gets no font, so it must answer null; the other
        // controls share the stock font.
        EXPECT_EQ(font, row.kept == &progress_bar ? nullptr : shared_font);
        // Proves that the program stored each handle in the right variable. Rows without one, such
        // as plain labels, have nothing to compare.
        if (row.kept) {
            EXPECT_EQ(*row.kept, control);
        }
    }
}

// Checks what the user first meets: the information line visible, the bar hidden at 0 in a range
// of 0 to 100, and decoding unavailable until the checkbox is ticked.
TEST_F(Layout, StartUpStates) {
    EXPECT_FALSE(IsWindowEnabled(decode_button));
    EXPECT_EQ(SendMessageA(standard_checkbox, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_FALSE(has_visible_style(progress_bar));
    EXPECT_EQ(SendMessageA(progress_bar, PBM_GETPOS, 0, 0), 0);
    PBRANGE range = {};
    SendMessageA(progress_bar, PBM_GETRANGE, FALSE, (LPARAM)&range);
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 100);
    EXPECT_TRUE(IsWindowVisible(info_label));
    EXPECT_EQ(wide_text(info_label), L"LZSS算法，内存压缩/解压，请不要压缩大文件。");
    EXPECT_EQ(wide_text(key_capture_edit), L"在此按键");
    for (HWND* field : edit_fields) {
        // This field starts with its prompt text, checked just above, so it is left out of the
        // empty ones.
        if (*field != key_capture_edit) {
            EXPECT_EQ(wide_text(*field), L"");
        }
    }
    for (HWND* button : push_buttons) {
        if (*button != decode_button) {
            EXPECT_TRUE(IsWindowEnabled(*button));
        }
    }
}

TEST_F(Layout, TypingLimitOnTheFirstEightFieldsOnly) {
    // The condition leaves out the last field, and adding 1 to i instead of subtracting from the
    // count avoids unsigned wrap-around should the count be 0.
    for (uint32_t i = 0; i + 1 < EDIT_FIELD_COUNT; i++)
        EXPECT_EQ(SendMessageA(*edit_fields[i], EM_GETLIMITTEXT, 0, 0), 260) << "field " << i;
    EXPECT_GT(SendMessageA(target_file_edit, EM_GETLIMITTEXT, 0, 0), 260);

    // Characters are sent one by one, as typing does, because the limit acts on typed input. Of
    // 300 characters the source field keeps 260 and refuses 40, while the target field keeps them
    // all.
    for (HWND field : {source_file_edit, target_file_edit})
        for (int i = 0; i < 300; i++)
            SendMessageA(field, WM_CHAR, 'a' + i % 26, 1);
    EXPECT_EQ(GetWindowTextLengthA(source_file_edit), 260);
    EXPECT_EQ(GetWindowTextLengthA(target_file_edit), 300);

    // What the program sets is not cut by the limit.
    std::string long_text(400, 'x');
    // Setting the text directly bypasses the typing limit, so a path longer than 260 characters
    // put there by the program stays whole.
    SetWindowTextA(source_file_edit, long_text.c_str());
    EXPECT_EQ(GetWindowTextLengthA(source_file_edit), 400);
}

// The box starts unchecked, so clicks 0, 2 and 4 check it and clicks 1 and 3 clear it. Repeating
// the click shows that the button follows in both directions, not just the first time.
TEST_F(Layout, StandardCheckboxDrivesDecodeButton) {
    for (int i = 0; i < 5; i++) {
        click(standard_checkbox);
        bool checked = SendMessageA(standard_checkbox, BM_GETCHECK, 0, 0) == BST_CHECKED;
        EXPECT_EQ(checked, i % 2 == 0) << "click " << i;
        EXPECT_EQ(IsWindowEnabled(decode_button) != 0, checked) << "click " << i;
    }
}

TEST_F(Layout, EditNotificationsAndUnknownSendersDoNothing) {
    // The button is enabled first, so that a notification wrongly taken for a checkbox change
    // could show up as a disabled button.
    click(standard_checkbox);
    ASSERT_TRUE(IsWindowEnabled(decode_button));
    // EN_CHANGE from a field, and a command from no control at all.
    SetWindowTextA(source_file_edit, "C:\\some\\file");
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), (LPARAM)b64_input_edit);
    // A notification code of 0 equals BN_CLICKED, so this looks like a button click except that
    // the control handle is null; it must match no control, even one whose handle is unset.
    SendMessageA(window, WM_COMMAND, 0, 0);
    EXPECT_TRUE(IsWindowEnabled(decode_button));
    // A modal dialog would disable its owner, so an enabled window is a sign that no such dialog
    // was left open.
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_EQ(ansi_text(source_file_edit), "C:\\some\\file");
    EXPECT_TRUE(IsWindowVisible(info_label));
}

}  // namespace
