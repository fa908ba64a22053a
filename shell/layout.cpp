// The main window's layout: four panels framed by group boxes, every
// control at a fixed pixel position of the client area, created in a fixed
// order (which is also their order among siblings). Nothing is moved,
// added or destroyed afterwards.
#include "shell/layout.h"

#include <commctrl.h>

#include <cstring>

#include "common/text_resources.h"
#include "resources/resource_ids.h"
#include "shell/control_builders.h"
#include "shell/controls.h"
#include "tools/machine_code.h"
#include "tools/text_commands.h"

namespace {

// What every panel builder needs: the main window, the shared font and the
// one text buffer that each control's text is loaded into.
struct LayoutPen {
    HWND parent;
    HFONT font;
    char text[TEXT_BUFFER_SIZE];
};

const char* text_of(LayoutPen& pen, uint32_t id) {
    load_text(id, pen.text);
    return pen.text;
}

// The machine hardware code is worked out once, here, and never changes.
void show_machine_code(LayoutPen& pen, HWND field) {
    format_machine_code(pen.text);
    SetWindowTextA(field, pen.text);
}

void build_md5_panel(LayoutPen& pen) {
    HWND p = pen.parent;
    HFONT f = pen.font;
    create_group_box(text_of(pen, TEXT_MD5_GROUP), 8, 80, p, f);
    create_label(text_of(pen, TEXT_INPUT), 16, 33, 60, p, f);
    create_label(text_of(pen, TEXT_OUTPUT), 16, 62, 32, p, f);
    md5_input_edit = create_edit(EDIT_INPUT, 0, nullptr, 44, 28, 340, p, f);
    md5_output_edit = create_edit(EDIT_OUTPUT, 0, nullptr, 44, 58, 284, p, f);
    md5_button = create_push_button(text_of(pen, TEXT_COMPUTE), 332, 56, 52, p, f);
}

void build_base64_panel(LayoutPen& pen) {
    HWND p = pen.parent;
    HFONT f = pen.font;
    create_group_box(text_of(pen, TEXT_BASE64_GROUP), 100, 112, p, f);
    create_label(text_of(pen, TEXT_INPUT), 16, 125, 32, p, f);
    create_label(text_of(pen, TEXT_OUTPUT), 16, 154, 32, p, f);
    b64_input_edit = create_edit(EDIT_INPUT, 0, nullptr, 44, 120, 340, p, f);
    b64_output_edit = create_edit(EDIT_OUTPUT, 0, nullptr, 44, 150, 340, p, f);
    // An automatic checkbox starts unchecked.
    standard_checkbox = create_button(text_of(pen, TEXT_STANDARD_ORDER), 180, 179, 72, 24, p, f,
                                      STYLE_CHECK);
    create_label(text_of(pen, TEXT_MACHINE_CODE), 16, 184, 80, p, f);
    HWND machine_code_edit = create_edit(EDIT_CODE, WS_EX_CLIENTEDGE, nullptr, 92, 180, 80, p, f);
    show_machine_code(pen, machine_code_edit);
    encode_button = create_push_button(text_of(pen, TEXT_ENCODE), 252, 178, 60, p, f);
    decode_button = create_push_button(text_of(pen, TEXT_DECODE), 324, 178, 60, p, f);
    // Decoding exists only in the standard order, which the unchecked box
    // does not select.
    EnableWindow(decode_button, FALSE);
}

void build_colour_key_panel(LayoutPen& pen) {
    HWND p = pen.parent;
    HFONT f = pen.font;
    create_group_box(text_of(pen, TEXT_COLOUR_KEY_GROUP), 224, 52, p, f);
    create_label(text_of(pen, TEXT_COLOUR_CODE), 14, 249, 80, p, f);
    colour_code_edit = create_edit(EDIT_OUTPUT, 0, nullptr, 66, 244, 60, p, f);
    pick_colour_button = create_push_button(text_of(pen, TEXT_PICK_COLOUR), 130, 242, 60, p, f);
    create_label(text_of(pen, TEXT_KEY_CODE), 206, 249, 80, p, f);
    key_code_edit = create_edit(EDIT_OUTPUT, 0, nullptr, 258, 244, 60, p, f);
    key_capture_edit =
        create_edit(EDIT_OUTPUT, 0, text_of(pen, TEXT_PRESS_KEY_HERE), 324, 244, 60, p, f);
}

void build_file_panel(LayoutPen& pen) {
    HWND p = pen.parent;
    HFONT f = pen.font;
    create_group_box(text_of(pen, TEXT_FILE_GROUP), 288, 108, p, f);
    create_label(text_of(pen, TEXT_INPUT), 16, 312, 80, p, f);
    source_file_edit = create_edit(EDIT_INPUT, 0, nullptr, 44, 308, 284, p, f);
    source_browse_button = create_push_button(text_of(pen, TEXT_BROWSE), 332, 306, 52, p, f);
    create_label(text_of(pen, TEXT_OUTPUT), 16, 342, 80, p, f);
    target_file_edit = create_edit(EDIT_INPUT, 0, nullptr, 44, 336, 284, p, f);
    target_browse_button = create_push_button(text_of(pen, TEXT_BROWSE), 332, 334, 52, p, f);
    compress_button = create_push_button(text_of(pen, TEXT_COMPRESS), 276, 364, 52, p, f);
    expand_button = create_push_button(text_of(pen, TEXT_DECOMPRESS), 332, 364, 52, p, f);
    info_label = create_label(text_of(pen, TEXT_FILE_INFO), 16, 370, 260, p, f);
}

// The bar shares the bottom strip of the file panel with info_label and
// stays hidden until the first file operation.
void build_progress_bar(HWND parent) {
    progress_bar = CreateWindowExA(0, PROGRESS_CLASSA, nullptr, STYLE_BAR, 18, 366, 252, 20,
                                   parent, nullptr, program_instance, nullptr);
    if (!progress_bar)
        return;
    SendMessageA(progress_bar, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    ShowWindow(progress_bar, SW_HIDE);
}

// target_file_edit, the last of the list, keeps the edit control's own
// limit: the file command reads only 259 characters of it anyway.
void limit_typing() {
    for (uint32_t i = 0; i + 1 < EDIT_FIELD_COUNT; i++)
        SendMessageA(*edit_fields[i], EM_LIMITTEXT, TYPING_LIMIT, 0);
}

}  // namespace

void build_layout(HWND window) {
    LayoutPen pen;
    pen.parent = window;
    pen.font = (HFONT)GetStockObject(DEFAULT_GUI_FONT);
    std::memset(pen.text, 0, sizeof pen.text);

    build_md5_panel(pen);
    build_base64_panel(pen);
    build_colour_key_panel(pen);
    build_file_panel(pen);
    build_progress_bar(window);
    limit_typing();
    subclass_key_capture(key_capture_edit, key_code_edit);
}
