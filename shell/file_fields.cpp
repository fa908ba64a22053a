#include "shell/file_fields.h"

#include <commdlg.h>

#include <cstring>

#include "shell/controls.h"
#include "tools/text_commands.h"

namespace {

// One filter, "All File" for *.*, in the dialogs' list form: each string
// ends with a NUL and the list with one more.
const char file_filter[] = "All File\0*.*\0";

bool cursor_over(HWND field, POINT cursor) {
    RECT area;
    return GetWindowRect(field, &area) && PtInRect(&area, cursor);
}

}  // namespace

void browse_into_field(HWND field, HWND owner, bool save) {
    char path[FIELD_TEXT_SIZE];
    std::memset(path, 0, sizeof path);
    GetWindowTextA(field, path, FIELD_TEXT_SIZE);
    if (run_file_dialog(save, owner, path))
        SetWindowTextA(field, path);
}

static_assert(sizeof(OPENFILENAMEA) == 88, "the dialog record is the full OPENFILENAMEA");

char* run_file_dialog(bool save, HWND owner, char* path) {
    // No flags: the dialogs keep their defaults (no existence check, no
    // overwrite question, no added extension). The field's text is both the
    // starting name and the starting folder.
    OPENFILENAMEA dialog;
    std::memset(&dialog, 0, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = file_filter;
    dialog.nFilterIndex = 0;
    dialog.lpstrFile = path;
    dialog.nMaxFile = FIELD_TEXT_SIZE;
    dialog.lpstrInitialDir = path;
    BOOL chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    return chosen ? path : nullptr;
}

DropTarget drop_target_at_cursor() {
    // Where the cursor is now, not the drop point the handle carries.
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    if (cursor_over(source_file_edit, cursor))
        return DROP_ON_SOURCE;
    if (cursor_over(target_file_edit, cursor))
        return DROP_ON_TARGET;
    return DROP_ON_NOTHING;
}

void take_dropped_file(HDROP drop) {
    if (DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) == 1) {
        char path[FIELD_TEXT_SIZE];
        std::memset(path, 0, sizeof path);
        DragQueryFileA(drop, 0, path, FIELD_TEXT_SIZE);
        DropTarget target = drop_target_at_cursor();
        if (target == DROP_ON_SOURCE)
            SetWindowTextA(source_file_edit, path);
        else if (target == DROP_ON_TARGET)
            SetWindowTextA(target_file_edit, path);
    }
    DragFinish(drop);
}
