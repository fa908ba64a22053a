/*
 * Each builder here ends in create_control, which makes the window and hands it the font; the
 * layers above it only fix the class, the style and the sizes that a kind of control shares.
 * program_instance is read at each call, so it must be set before the first one.
 */
#include "shell/control_builders.h"

#include "shell/controls.h"

namespace {

HWND create_control(DWORD ex_style, const char* class_name, const char* text, DWORD style,
                    int x, int y, int width, int height, HWND parent, HFONT font) {
    // For a child window the menu argument is its identifier, so null leaves WM_COMMAND handlers
    // only the handle to tell these controls apart.
    HWND control = CreateWindowExA(ex_style, class_name, text, style, x, y, width, height,
                                   parent, nullptr, program_instance, nullptr);
    // The control uses the font without owning it: the font must outlive the control.
    if (control)
        SendMessageA(control, WM_SETFONT, (WPARAM)font, FALSE);
    return control;
}

}  // namespace

HWND create_button(const char* text, int x, int y, int width, int height, HWND parent,
                   HFONT font, DWORD style) {
    return create_control(0, "Button", text, style, x, y, width, height, parent, font);
}

HWND create_group_box(const char* text, int y, int height, HWND parent, HFONT font) {
    return create_button(text, GROUP_BOX_X, y, GROUP_BOX_WIDTH, height, parent, font,
                         STYLE_GROUP);
}

HWND create_push_button(const char* text, int x, int y, int width, HWND parent, HFONT font) {
    return create_button(text, x, y, width, PUSH_BUTTON_HEIGHT, parent, font, STYLE_PUSH);
}

HWND create_label(const char* text, int x, int y, int width, HWND parent, HFONT font) {
    return create_control(0, "Static", text, STYLE_LABEL, x, y, width, LABEL_HEIGHT, parent,
                          font);
}

HWND create_edit(DWORD extra_styles, DWORD ex_style, const char* text, int x, int y, int width,
                 HWND parent, HFONT font) {
    // Extra styles only add bits: EDIT_OUTPUT's 0x00800800 on the base 0x50000080 gives
    // 0x50800880.
    DWORD style = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | extra_styles;
    return create_control(ex_style, "Edit", text, style, x, y, width, EDIT_HEIGHT, parent, font);
}
