#include "shell/main_window.h"

#include <shellapi.h>

#include <cstring>

#include "compression/file_operation.h"
#include "resources/resource_ids.h"
#include "shell/busy_state.h"
#include "shell/controls.h"
#include "shell/file_fields.h"
#include "shell/layout.h"
#include "tools/text_commands.h"

static_assert(sizeof(WNDCLASSEXA) == 48, "the class record is the full WNDCLASSEXA");

namespace {

void on_create(HWND window) {
    DragAcceptFiles(window, TRUE);
    system_menu = GetSystemMenu(window, FALSE);
    // Only the big icon: the small one is left to the system.
    HICON icon = LoadIconA(program_instance, MAKEINTRESOURCEA(ICON_MAIN));
    SendMessageA(window, WM_SETICON, ICON_BIG, (LPARAM)icon);
    build_layout(window);
}

// The bit order standard_checkbox selects for encoding.
Base64Order chosen_base64_order() {
    bool standard = SendMessageA(standard_checkbox, BM_GETCHECK, 0, 0) != 0;
    return standard ? B64_ORDER_STANDARD : B64_ORDER_LOW_FIRST;
}

// Runs one file operation on the paths in the two fields. The whole window
// stays disabled meanwhile: the progress reports dispatch messages, and no
// click or key may start anything inside the running operation.
void run_file_command(HWND window, FileMode mode) {
    EnableWindow(window, FALSE);
    char source[FIELD_TEXT_SIZE];
    char target[FIELD_TEXT_SIZE];
    std::memset(source, 0, sizeof source);
    std::memset(target, 0, sizeof target);
    GetWindowTextA(source_file_edit, source, FIELD_TEXT_SIZE);
    GetWindowTextA(target_file_edit, target, FIELD_TEXT_SIZE);
    if (process_file_while_busy(source, target, mode) == 0)
        show_failure();
    EnableWindow(window, TRUE);
}

// Clicks are told apart by the handle of the sending control (every
// control has identifier 0); the notification code is not looked at, so
// the edit fields' notifications match no row.
void on_command(HWND window, HWND sender) {
    if (!sender)
        return;
    if (sender == standard_checkbox) {
        decode_follows_checkbox();
        return;
    }

    // The text tools: MD5, Base64 and the colour dialog.
    if (sender == md5_button) {
        show_md5_of_input(md5_input_edit, md5_output_edit);
        return;
    }
    if (sender == encode_button) {
        base64_convert(true, chosen_base64_order(), b64_input_edit, b64_output_edit);
        return;
    }
    if (sender == decode_button) {
        base64_convert(false, chosen_base64_order(), b64_input_edit, b64_output_edit);
        return;
    }
    if (sender == pick_colour_button) {
        pick_colour(window, colour_code_edit);
        return;
    }

    if (sender == source_browse_button) {
        browse_into_field(source_file_edit, window, false);
        return;
    }
    if (sender == target_browse_button) {
        browse_into_field(target_file_edit, window, true);
        return;
    }

    if (sender == compress_button) {
        run_file_command(window, FILE_MODE_COMPRESS);
        return;
    }
    if (sender == expand_button) {
        run_file_command(window, FILE_MODE_EXPAND);
        return;
    }
}

}  // namespace

int centred_origin(int screen_extent, int window_extent) {
    int difference = screen_extent - window_extent;
    // Division truncates towards zero; one less first makes a negative odd
    // difference round down as well.
    return difference >= 0 ? difference / 2 : (difference - 1) / 2;
}

HWND create_main_window(const char* caption) {
    WNDCLASSEXA window_class;
    std::memset(&window_class, 0, sizeof window_class);
    window_class.cbSize = sizeof window_class;
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = main_window_proc;
    window_class.hInstance = program_instance;
    window_class.hCursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    window_class.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
    window_class.lpszClassName = caption;
    if (!RegisterClassExA(&window_class))
        return nullptr;

    // Centred on the whole primary screen; the task bar is not considered.
    int left = centred_origin(GetSystemMetrics(SM_CXSCREEN), MAIN_WINDOW_WIDTH);
    int top = centred_origin(GetSystemMetrics(SM_CYSCREEN), MAIN_WINDOW_HEIGHT);
    return CreateWindowExA(0, caption, caption, MAIN_WINDOW_STYLE, left, top, MAIN_WINDOW_WIDTH,
                           MAIN_WINDOW_HEIGHT, nullptr, nullptr, program_instance, nullptr);
}

LRESULT CALLBACK main_window_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        on_create(window);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_COMMAND:
        on_command(window, (HWND)lParam);
        break;
    case WM_CTLCOLORSTATIC: {
        // Colours of the colour code field, the key capture field and
        // info_label; the rest are left to the default handling.
        const ColouredControls coloured = {colour_code_edit, key_capture_edit, info_label};
        HBRUSH brush = static_control_colours((HDC)wParam, (HWND)lParam, coloured);
        if (brush)
            return (LRESULT)brush;
        break;
    }
    case WM_DROPFILES:
        take_dropped_file((HDROP)wParam);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
