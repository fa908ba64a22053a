#pragma once
// The two path fields of the file panel, filled by the browse dialogs or by
// one file dropped from the shell.
#include <windows.h>
#include <shellapi.h>

// Opens the open dialog (save false) or the save dialog (save true) on the
// field's current text, and writes the chosen path back into the field. A
// cancelled or failed dialog leaves the field as it was.
void browse_into_field(HWND field, HWND owner, bool save);

// Runs one file dialog on `path`, a buffer of 260 characters that holds the
// starting name and folder. Returns `path`, now holding the chosen full
// path, or null when the dialog was cancelled or failed.
char* run_file_dialog(bool save, HWND owner, char* path);

enum DropTarget { DROP_ON_NOTHING, DROP_ON_SOURCE, DROP_ON_TARGET };

// Which path field lies under the mouse cursor right now.
DropTarget drop_target_at_cursor();

// Handles WM_DROPFILES: exactly one dropped item goes into the path field
// under the cursor, if any. Always releases the drop handle.
void take_dropped_file(HDROP drop);
