// Key messages reaching the capture field show their code and go no
// further, the colour dialog runs fresh each time and only a confirmed
// colour changes the colour field, and the three coloured controls get
// their colours without piling up brushes.
#include <gtest/gtest.h>
#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "shell/controls.h"
#include "tests/gui/window_fixture.h"
#include "tools/text_commands.h"

namespace {

// Each test starts as a fresh process would: no colour chosen yet.
class ColourAndKeys : public MainWindowTest {
protected:
    void SetUp() override {
        chosen_colour = no_colour_chosen;
        inverse_colour = no_colour_chosen;
        MainWindowTest::SetUp();
    }
};

const wchar_t press_a_key_here[] = L"在此按键";

TEST_F(ColourAndKeys, KeyMessagesShowTheirCodeAndAreSwallowed) {
    SendMessageA(key_capture_edit, EM_SETSEL, 0, 0);
    struct Case { UINT message; WPARAM code; const char* shown; };
    const Case cases[] = {
        {WM_KEYDOWN, 'A', "0x41"},   {WM_CHAR, 'a', "0x61"},       {WM_KEYDOWN, VK_F5, "0x74"},
        {WM_CHAR, 0x01, "0x01"},     {WM_SYSKEYDOWN, VK_MENU, "0x12"}, {WM_SYSCHAR, 'x', "0x78"},
        {WM_KEYDOWN, VK_END, "0x23"}, {WM_CHAR, 0x1FF, "0x1FF"},
    };
    for (const Case& c : cases) {
        SendMessageA(key_capture_edit, c.message, c.code, 1);
        EXPECT_EQ(ansi_text(key_code_edit), c.shown);
    }
    // End and the characters never reached the edit: text, caret and
    // selection are as before.
    EXPECT_EQ(wide_text(key_capture_edit), press_a_key_here);
    DWORD start = 1, end = 1;
    SendMessageA(key_capture_edit, EM_GETSEL, (WPARAM)&start, (LPARAM)&end);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 0u);
}

TEST_F(ColourAndKeys, OtherMessagesGoToTheEdit) {
    SendMessageA(key_capture_edit, WM_KEYDOWN, VK_F5, 1);
    SendMessageA(key_capture_edit, WM_KEYUP, VK_F5, 0xC0000001);
    SendMessageA(key_capture_edit, WM_SYSKEYUP, VK_MENU, 0xC0000001);
    EXPECT_EQ(ansi_text(key_code_edit), "0x74");
    // The edit's own handling still answers.
    EXPECT_EQ(SendMessageA(key_capture_edit, WM_GETTEXTLENGTH, 0, 0), 8);
    EXPECT_EQ(SendMessageA(key_capture_edit, EM_GETLIMITTEXT, 0, 0), 260);
}

TEST_F(ColourAndKeys, AltF4InTheCaptureFieldDoesNotCloseTheWindow) {
    const LPARAM alt_down = 0x20000001;
    SendMessageA(key_capture_edit, WM_SYSKEYDOWN, VK_F4, alt_down);
    drain_messages();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(ansi_text(key_code_edit), "0x73");
}

TEST_F(ColourAndKeys, PostedKeyEndsOnItsCharacterCode) {
    // The message loop translates the key-down into the character that
    // follows it.
    PostMessageA(key_capture_edit, WM_KEYDOWN, 'A', 1);
    drain_messages();
    EXPECT_EQ(ansi_text(key_code_edit), "0x61");
    EXPECT_EQ(wide_text(key_capture_edit), press_a_key_here);
}

// What the colour dialog was opened with, seen on the GUI thread as it
// initialises, and a custom colour written back as a user would add one.
struct DialogRecordSeen {
    bool seen = false;
    DWORD size = 0, flags = 0;
    HWND owner = nullptr;
    COLORREF initial = 1;
    bool custom_all_black = false;
};
DialogRecordSeen record_seen;

LRESULT CALLBACK watch_colour_dialog(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* call = (const CWPSTRUCT*)lParam;
    if (code == HC_ACTION && call->message == WM_INITDIALOG && call->lParam) {
        const CHOOSECOLORA* record = (const CHOOSECOLORA*)call->lParam;
        if (record->lStructSize == sizeof(CHOOSECOLORA) && record->lpCustColors) {
            record_seen.seen = true;
            record_seen.size = record->lStructSize;
            record_seen.flags = record->Flags;
            record_seen.owner = record->hwndOwner;
            record_seen.initial = record->rgbResult;
            record_seen.custom_all_black = true;
            for (int i = 0; i < 16; i++)
                record_seen.custom_all_black &= record->lpCustColors[i] == 0;
            record->lpCustColors[3] = RGB(1, 2, 3);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Drives the modal colour dialog from a second thread: waits for it, then
// either cancels or types red, green and blue and confirms.
struct ColourDialogDriver {
    HWND owner;
    bool confirm = false;
    int red = 0, green = 0, blue = 0;
    std::atomic<bool> found{false};

    static const int RED_BOX = 706, GREEN_BOX = 707, BLUE_BOX = 708;

    void run() {
        HWND dialog = nullptr;
        for (int i = 0; i < 300 && !dialog; i++) {
            HWND candidate = nullptr;
            while ((candidate = FindWindowExA(nullptr, candidate, "#32770", nullptr)))
                if (GetWindow(candidate, GW_OWNER) == owner && GetDlgItem(candidate, RED_BOX))
                    dialog = candidate;
            if (!dialog)
                Sleep(50);
        }
        if (!dialog)
            return;
        found = true;
        Sleep(100);
        if (!confirm) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SetDlgItemInt(dialog, RED_BOX, red, FALSE);
        SetDlgItemInt(dialog, GREEN_BOX, green, FALSE);
        SetDlgItemInt(dialog, BLUE_BOX, blue, FALSE);
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    }
};

void run_colour_dialog(HWND window, ColourDialogDriver& driver) {
    driver.owner = window;
    record_seen = DialogRecordSeen();
    HHOOK hook = SetWindowsHookExA(WH_CALLWNDPROC, watch_colour_dialog, nullptr,
                                   GetCurrentThreadId());
    std::thread worker([&] { driver.run(); });
    click(pick_colour_button);
    worker.join();
    UnhookWindowsHookEx(hook);
}

TEST_F(ColourAndKeys, ConfirmedColourIsShownCancelledChangesNothing) {
    ColourDialogDriver cancel;
    run_colour_dialog(window, cancel);
    ASSERT_TRUE(cancel.found);
    EXPECT_EQ(ansi_text(colour_code_edit), "");
    EXPECT_EQ(chosen_colour, no_colour_chosen);

    ColourDialogDriver choose;
    choose.confirm = true;
    choose.red = 0x12;
    choose.green = 0x34;
    choose.blue = 0x56;
    run_colour_dialog(window, choose);
    ASSERT_TRUE(choose.found);
    EXPECT_EQ(ansi_text(colour_code_edit), "0x563412");
    EXPECT_EQ(chosen_colour, 0x563412u);
    EXPECT_EQ(inverse_colour, 0xA9CBEDu);

    run_colour_dialog(window, cancel);
    EXPECT_EQ(ansi_text(colour_code_edit), "0x563412");
    EXPECT_EQ(chosen_colour, 0x563412u);
}

TEST_F(ColourAndKeys, EveryRunStartsFreshWithBlackCustomColours) {
    for (int run = 0; run < 2; run++) {
        ColourDialogDriver driver;
        driver.confirm = true;
        driver.red = 255;
        run_colour_dialog(window, driver);
        ASSERT_TRUE(record_seen.seen) << "run " << run;
        EXPECT_EQ(record_seen.size, 36u);
        EXPECT_EQ(record_seen.owner, window);
        EXPECT_EQ(record_seen.flags, 0u);
        // Neither the last choice nor the custom colour added in the
        // first run come back.
        EXPECT_EQ(record_seen.initial, 0u) << "run " << run;
        EXPECT_TRUE(record_seen.custom_all_black) << "run " << run;
    }
    EXPECT_EQ(ansi_text(colour_code_edit), "0x0000FF");
}

struct Painting {
    LRESULT brush;
    COLORREF text_colour;
    int background_mode;
};

// Asks the main window for a control's colours on a device context that
// starts with a text colour and mode of its own.
Painting colours_for(HWND window, HWND control) {
    HDC dc = GetDC(control);
    SetTextColor(dc, RGB(9, 9, 9));
    SetBkMode(dc, OPAQUE);
    Painting painting;
    painting.brush = SendMessageA(window, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)control);
    painting.text_colour = GetTextColor(dc);
    painting.background_mode = GetBkMode(dc);
    ReleaseDC(control, dc);
    return painting;
}

LRESULT default_brush_for(HWND window, HWND control) {
    HDC dc = GetDC(control);
    LRESULT brush = DefWindowProcA(window, WM_CTLCOLORSTATIC, (WPARAM)dc, (LPARAM)control);
    ReleaseDC(control, dc);
    return brush;
}

COLORREF solid_colour_of(LRESULT brush) {
    LOGBRUSH described = {};
    if (!brush || GetObjectA((HBRUSH)brush, sizeof described, &described) != sizeof described)
        return 0xFFFFFFFF;
    return described.lbStyle == BS_SOLID ? described.lbColor : 0xFFFFFFFF;
}

TEST_F(ColourAndKeys, StaticColoursOfTheThreeControls) {
    // Before any colour is chosen the colour field is left to the default.
    EXPECT_EQ(colours_for(window, colour_code_edit).brush, default_brush_for(window, colour_code_edit));

    Painting key = colours_for(window, key_capture_edit);
    EXPECT_EQ(key.brush, (LRESULT)GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(key.text_colour, RGB(0, 0, 0));
    EXPECT_EQ(key.background_mode, TRANSPARENT);

    Painting label = colours_for(window, info_label);
    EXPECT_EQ(solid_colour_of(label.brush), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(label.text_colour, RGB(255, 0, 0));
    EXPECT_EQ(label.background_mode, TRANSPARENT);

    // Pure red draws red on cyan; a mid grey gets no contrast help.
    struct Case { COLORREF chosen, background; };
    for (Case c : {Case{RGB(255, 0, 0), RGB(0, 255, 255)}, Case{RGB(128, 128, 128), RGB(127, 127, 127)},
                   Case{0x000000, 0xFFFFFF}}) {
        chosen_colour = c.chosen;
        inverse_colour = c.chosen ^ 0xFFFFFF;
        Painting field = colours_for(window, colour_code_edit);
        EXPECT_EQ(solid_colour_of(field.brush), c.background);
        EXPECT_EQ(field.text_colour, c.chosen);
        EXPECT_EQ(field.background_mode, TRANSPARENT);
    }

    // Every other static-coloured control keeps the default.
    for (HWND other : {md5_output_edit, b64_output_edit, key_code_edit})
        EXPECT_EQ(colours_for(window, other).brush, default_brush_for(window, other));
}

TEST_F(ColourAndKeys, ConfirmedColourPaintsTheField) {
    ColourDialogDriver choose;
    choose.confirm = true;
    choose.red = 0xFF;
    run_colour_dialog(window, choose);
    ASSERT_TRUE(choose.found);
    RedrawWindow(colour_code_edit, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(colour_code_edit);
    COLORREF corner = GetPixel(dc, 1, 1);
    ReleaseDC(colour_code_edit, dc);
    EXPECT_EQ(corner, RGB(0, 255, 255));
}

// The number of GDI objects the process holds. Wine has no GetGuiResources;
// there the live entries of the handle table that gdi32 keeps in the
// process environment block are counted instead.
int gdi_object_count() {
    DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted)
        return (int)counted;
#pragma pack(push, 1)
    struct WineHandleEntry {
        uint64_t object;
        uint32_t owner;
        uint16_t unique;
        uint8_t type;  // 0 for a free entry
        uint8_t flags;
        uint64_t user_pointer;
    };
#pragma pack(pop)
    static_assert(sizeof(WineHandleEntry) == 24, "the layout of Wine's table");
    typedef LONG(WINAPI * QueryProcess)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    QueryProcess query = (QueryProcess)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"),
                                                             "NtQueryInformationProcess");
    PROCESS_BASIC_INFORMATION process = {};
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &process, sizeof process,
                        nullptr) != 0)
        return -1;
    // GdiSharedHandleTable, at 0x94 in a 32-bit PEB.
    const uint8_t* peb = (const uint8_t*)process.PebBaseAddress;
    const WineHandleEntry* table = *(const WineHandleEntry* const*)(peb + 0x94);
    if (!table)
        return -1;
    int live = 0;
    for (int i = 0; i < 0x10000; i++)
        live += table[i].type != 0;
    return live;
}

void repaint_all(HWND window) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (HWND control : {colour_code_edit, key_capture_edit, info_label})
        colours_for(window, control);
}

TEST_F(ColourAndKeys, GdiObjectsStayFlatOverRepaintsAndColourChanges) {
    ASSERT_GT(gdi_object_count(), 0);
    chosen_colour = RGB(10, 20, 30);
    inverse_colour = chosen_colour ^ 0xFFFFFF;
    repaint_all(window);
    int before = gdi_object_count();
    for (int i = 0; i < 60; i++) {
        if (i % 2 == 0) {
            chosen_colour = RGB(4 * i, 255 - i, 3 * i);
            inverse_colour = chosen_colour ^ 0xFFFFFF;
            show_number(colour_code_edit, chosen_colour, "0x%06X");
        }
        repaint_all(window);
    }
    EXPECT_LE(gdi_object_count(), before + 2);
}

}  // namespace
