// Colours of the three static-coloured controls.
//
// The controls ask on every repaint, so brushes are kept, one per colour:
// a solid brush is made the first time its colour is asked for and deleted
// only when a different colour replaces it. The colour field's brush changes
// with the chosen colour, info_label's with the system's button-face colour.
#include "tools/text_commands.h"

namespace {

struct CachedBrush {
    COLORREF colour;
    HBRUSH brush;
};

CachedBrush colour_field_brush = {0, nullptr};
CachedBrush info_label_brush = {0, nullptr};

HBRUSH brush_of_colour(CachedBrush* cache, COLORREF colour) {
    if (cache->brush && cache->colour == colour)
        return cache->brush;
    HBRUSH fresh = CreateSolidBrush(colour);
    if (!fresh)
        return cache->brush;  // keep painting with the old one
    if (cache->brush)
        DeleteObject(cache->brush);
    cache->colour = colour;
    cache->brush = fresh;
    return fresh;
}

HBRUSH paint_with(HDC device_context, COLORREF text_colour, HBRUSH background) {
    SetTextColor(device_context, text_colour);
    SetBkMode(device_context, TRANSPARENT);
    return background;
}

}  // namespace

HBRUSH static_control_colours(HDC device_context, HWND control, const ColouredControls& controls) {
    if (control == controls.colour_code_edit) {
        if (chosen_colour == no_colour_chosen)
            return nullptr;
        return paint_with(device_context, chosen_colour,
                          brush_of_colour(&colour_field_brush, inverse_colour));
    }
    if (control == controls.key_capture_edit)
        return paint_with(device_context, RGB(0, 0, 0),
                          static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (control == controls.info_label)
        return paint_with(device_context, RGB(255, 0, 0),
                          brush_of_colour(&info_label_brush, GetSysColor(COLOR_BTNFACE)));
    return nullptr;
}
