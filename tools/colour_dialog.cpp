#include "tools/text_commands.h"

COLORREF chosen_colour = no_colour_chosen;
COLORREF inverse_colour = no_colour_chosen;

void pick_colour(HWND main_window, HWND colour_code_edit) {
    // A fresh record and fresh black custom colours for every run: nothing
    // of an earlier run, not even its choice, is carried into the next.
    COLORREF custom_colours[16] = {};
    CHOOSECOLORA dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = main_window;
    dialog.lpCustColors = custom_colours;
    if (!ChooseColorA(&dialog))
        return;

    chosen_colour = dialog.rgbResult;
    inverse_colour = dialog.rgbResult ^ 0xFFFFFF;
    // Setting the text repaints the field in its new colours.
    show_number(colour_code_edit, chosen_colour, "0x%06X");
}

int show_number(HWND window, uint32_t value, const char* format) {
    char text[16] = {};  // "0x" and up to eight digits
    wsprintfA(text, format, (unsigned)value);
    SetWindowTextA(window, text);
    return 0;
}
