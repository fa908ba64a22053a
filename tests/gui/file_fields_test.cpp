// A single dropped file goes into the path field under the cursor and
// nowhere else, the drop handle is always released, and the browse dialogs
// start on the field's text and write back only a confirmed choice.
#include <gtest/gtest.h>
#include <windows.h>
#include <shlobj.h>
#include <commdlg.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "shell/controls.h"
#include "shell/file_fields.h"
#include "tests/gui/import_patch.h"
#include "tests/gui/window_fixture.h"

namespace {

// A drop handle as the shell makes it: DROPFILES, then the ANSI paths,
// each ending with a NUL and the list with one more.
HDROP make_drop(const std::vector<std::string>& paths) {
    size_t list_size = 1;
    for (const std::string& path : paths)
        list_size += path.size() + 1;
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + list_size);
    DROPFILES* header = (DROPFILES*)GlobalLock(memory);
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    char* list = (char*)(header + 1);
    for (const std::string& path : paths) {
        std::memcpy(list, path.c_str(), path.size() + 1);
        list += path.size() + 1;
    }
    GlobalUnlock(memory);
    return (HDROP)memory;
}

POINT screen_point_of(HWND window, int client_x, int client_y) {
    POINT point = {client_x, client_y};
    ClientToScreen(window, &point);
    return point;
}

POINT centre_of(HWND control) {
    RECT area;
    GetWindowRect(control, &area);
    return {(area.left + area.right) / 2, (area.top + area.bottom) / 2};
}

using FileFields = MainWindowTest;

TEST_F(FileFields, DropGoesOnlyIntoTheFieldUnderTheCursor) {
    struct Case {
        const char* where;
        POINT cursor;
        size_t file_count;
        const char* source_after;
        const char* target_after;
    } cases[] = {
        {"source field", centre_of(source_file_edit), 1, "C:\\drop\\0.bin", "old target"},
        {"target field", centre_of(target_file_edit), 1, "old source", "C:\\drop\\0.bin"},
        {"browse button", centre_of(source_browse_button), 1, "old source", "old target"},
        {"label over field edge", screen_point_of(window, 30, 315), 1, "old source", "old target"},
        {"empty space", screen_point_of(window, 200, 3), 1, "old source", "old target"},
        {"three files on source", centre_of(source_file_edit), 3, "old source", "old target"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        SetWindowTextA(source_file_edit, "old source");
        SetWindowTextA(target_file_edit, "old target");
        std::vector<std::string> files;
        for (size_t i = 0; i < c.file_count; i++)
            files.push_back("C:\\drop\\" + std::to_string(i) + ".bin");
        HDROP drop = make_drop(files);
        ASSERT_TRUE(SetCursorPos(c.cursor.x, c.cursor.y));
        SendMessageA(window, WM_DROPFILES, (WPARAM)drop, 0);
        EXPECT_EQ(ansi_text(source_file_edit), c.source_after);
        EXPECT_EQ(ansi_text(target_file_edit), c.target_after);
        EXPECT_EQ(GlobalSize(drop), 0u) << "the drop handle is released";
    }
}

TEST_F(FileFields, FieldEdgesFollowPtInRect) {
    RECT area;
    GetWindowRect(source_file_edit, &area);
    SetCursorPos(area.left, area.top);
    EXPECT_EQ(drop_target_at_cursor(), DROP_ON_SOURCE);
    SetCursorPos(area.right - 1, area.bottom - 1);
    EXPECT_EQ(drop_target_at_cursor(), DROP_ON_SOURCE);
    SetCursorPos(area.right, area.top);  // right edge is outside
    EXPECT_EQ(drop_target_at_cursor(), DROP_ON_NOTHING);
    GetWindowRect(target_file_edit, &area);
    SetCursorPos(area.left, area.bottom - 1);
    EXPECT_EQ(drop_target_at_cursor(), DROP_ON_TARGET);
    SetCursorPos(area.left, area.bottom);
    EXPECT_EQ(drop_target_at_cursor(), DROP_ON_NOTHING);
}

TEST_F(FileFields, DroppedPathIsCutTo259Characters) {
    std::string long_path = "C:\\" + std::string(300, 'p');
    HDROP drop = make_drop({long_path});
    POINT cursor = centre_of(target_file_edit);
    SetCursorPos(cursor.x, cursor.y);
    SendMessageA(window, WM_DROPFILES, (WPARAM)drop, 0);
    EXPECT_EQ(ansi_text(target_file_edit), long_path.substr(0, 259));
}

// Drives the modal file dialog of the GUI thread from a second thread: it
// waits for the dialog owned by the main window, notes its name box and
// filter list, then either types a name and confirms or cancels.
struct DialogDriver {
    HWND owner;
    std::string name_to_choose;  // empty: cancel
    std::string initial_name;
    int filter_count = -1;
    std::string first_filter;
    std::string start_folder;
    // Set when the dialog did not close on the chosen name (it asked
    // something, or refused it) and had to be cancelled.
    bool stayed_open = false;
    std::atomic<bool> found{false};

    static const int NAME_BOX = 0x47C;
    static const int FILTER_LIST = 0x470;

    HWND find_dialog() {
        for (int i = 0; i < 300; i++) {
            HWND dialog = nullptr;
            while ((dialog = FindWindowExA(nullptr, dialog, "#32770", nullptr)))
                if (GetWindow(dialog, GW_OWNER) == owner && GetDlgItem(dialog, NAME_BOX))
                    return dialog;
            Sleep(50);
        }
        return nullptr;
    }

    void run() {
        HWND dialog = find_dialog();
        if (!dialog)
            return;
        found = true;
        Sleep(200);  // let the dialog finish filling itself
        char text[MAX_PATH] = {};
        GetDlgItemTextA(dialog, NAME_BOX, text, MAX_PATH);
        initial_name = text;
        HWND filters = GetDlgItem(dialog, FILTER_LIST);
        filter_count = (int)SendMessageA(filters, CB_GETCOUNT, 0, 0);
        char filter[64] = {};
        SendMessageA(filters, CB_GETLBTEXT, 0, (LPARAM)filter);
        first_filter = filter;
        char folder[MAX_PATH] = {};
        SendMessageA(dialog, CDM_GETFOLDERPATH, MAX_PATH, (LPARAM)folder);
        start_folder = folder;
        if (name_to_choose.empty()) {
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        SetDlgItemTextA(dialog, NAME_BOX, name_to_choose.c_str());
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 40 && IsWindow(dialog); i++)
            Sleep(50);
        if (IsWindow(dialog)) {
            stayed_open = true;
            close_questions_of(dialog);
            PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    }

    // Clicks `button` of `window` and answers the dialog it opens from a
    // thread of its own, as a user would; returns once both are done.
    void answer_click(HWND window, HWND button) {
        owner = window;
        std::thread worker([this] { run(); });
        click(button);
        worker.join();
    }

    // Answers any message box that the dialog put up over itself.
    static void close_questions_of(HWND dialog) {
        HWND box = nullptr;
        while ((box = FindWindowExA(nullptr, box, "#32770", nullptr)))
            if (GetWindow(box, GW_OWNER) == dialog)
                PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        Sleep(200);
    }
};

std::string temp_folder() {
    char path[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, path);
    return path;
}

TEST_F(FileFields, CancelledOpenDialogLeavesEmptyFieldEmpty) {
    DialogDriver driver;
    driver.answer_click(window, source_browse_button);
    ASSERT_TRUE(driver.found);
    EXPECT_EQ(driver.initial_name, "");
    EXPECT_EQ(driver.filter_count, 1);
    EXPECT_EQ(driver.first_filter, "All File");
    EXPECT_EQ(ansi_text(source_file_edit), "");
}

TEST_F(FileFields, SaveDialogTakesAnExistingFileWithoutQuestion) {
    std::string existing = temp_folder() + "morva-browse-target.bin";
    HANDLE file = CreateFileA(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);

    DialogDriver driver;
    driver.name_to_choose = existing;
    driver.answer_click(window, target_browse_button);
    ASSERT_TRUE(driver.found);
    EXPECT_EQ(driver.initial_name, "");
    EXPECT_EQ(lstrcmpiA(ansi_text(target_file_edit).c_str(), existing.c_str()), 0)
        << ansi_text(target_file_edit);
    EXPECT_EQ(ansi_text(source_file_edit), "");
    DeleteFileA(existing.c_str());
}

TEST_F(FileFields, OpenDialogStartsOnTheFieldsPath) {
    std::string folder = temp_folder();
    std::string chosen = folder + "morva-browse-source.txt";
    SetWindowTextA(source_file_edit, chosen.c_str());

    DialogDriver driver;
    driver.name_to_choose = "";  // cancel: the field keeps its text
    driver.answer_click(window, source_browse_button);
    ASSERT_TRUE(driver.found);
    EXPECT_EQ(driver.initial_name, "morva-browse-source.txt");
    EXPECT_EQ(ansi_text(source_file_edit), chosen);
}

// The dialogs run with no flags: the open dialog takes the name of a file
// that does not exist (no OFN_FILEMUSTEXIST), and it starts in the folder
// of the path in the field.
TEST_F(FileFields, OpenDialogStartsInTheFieldsFolderAndTakesAMissingFile) {
    std::string folder = temp_folder() + "morva-browse-start";
    CreateDirectoryA(folder.c_str(), nullptr);
    SetWindowTextA(source_file_edit, (folder + "\\old.txt").c_str());
    const std::string missing = folder + "\\not-there-yet.txt";

    DialogDriver driver;
    driver.name_to_choose = missing;
    driver.answer_click(window, source_browse_button);
    RemoveDirectoryA(folder.c_str());
    ASSERT_TRUE(driver.found);
    EXPECT_EQ(lstrcmpiA(driver.start_folder.c_str(), folder.c_str()), 0) << driver.start_folder;
    EXPECT_EQ(driver.initial_name, "old.txt");
    EXPECT_FALSE(driver.stayed_open);
    EXPECT_EQ(lstrcmpiA(ansi_text(source_file_edit).c_str(), missing.c_str()), 0)
        << ansi_text(source_file_edit);
}

// A dialog whose chosen path does not fit the 260-character buffer fails:
// Windows then returns 0 with FNERR_BUFFERTOOSMALL and the needed size in
// the buffer's first two bytes. Wine's dialogs cut the path instead (or
// crash on a long one), so the dialog calls are stood in for here by one
// that fails that way; the field must keep its text.
BOOL WINAPI dialog_buffer_too_small(OPENFILENAMEA* dialog) {
    const WORD needed = 300;
    std::memcpy(dialog->lpstrFile, &needed, sizeof needed);
    dialog->lpstrFile[2] = '\0';
    return FALSE;
}

TEST_F(FileFields, FailingDialogLeavesTheFieldAsItWas) {
    void* open_dialog = patch_import("comdlg32.dll", "GetOpenFileNameA",
                                     (void*)&dialog_buffer_too_small);
    void* save_dialog = patch_import("comdlg32.dll", "GetSaveFileNameA",
                                     (void*)&dialog_buffer_too_small);
    ASSERT_NE(open_dialog, nullptr);
    ASSERT_NE(save_dialog, nullptr);
    struct Case {
        HWND field;
        HWND button;
    } cases[] = {{source_file_edit, source_browse_button}, {target_file_edit, target_browse_button}};
    for (const Case& c : cases) {
        SetWindowTextA(c.field, "C:\\old\\text.bin");
        click(c.button);
        EXPECT_EQ(ansi_text(c.field), "C:\\old\\text.bin");
    }
    patch_import("comdlg32.dll", "GetOpenFileNameA", open_dialog);
    patch_import("comdlg32.dll", "GetSaveFileNameA", save_dialog);
}

}  // namespace
