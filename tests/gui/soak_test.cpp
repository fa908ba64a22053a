// A long session of the window, hundreds of packs and restores, text tool
// clicks, keys and colour changes, leaves its GDI and USER objects and its
// memory where they were after the first round (less what the system's own
// colour dialog keeps, measured apart).
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/controls.h"
#include "tests/gui/file_test_folder.h"
#include "tests/gui/resource_counts.h"
#include "tools/text_commands.h"

namespace {

// Each file operation takes about a tenth of a second under Wine on a
// virtual display, mostly repainting the controls that the busy state
// disables and enables again: 100 rounds run for about forty seconds.
const uint32_t ROUNDS = 100;
const uint32_t COLOUR_EVERY = 5;
const uint32_t CALIBRATION_DIALOGS = 10;
const int RED_BOX = 706, GREEN_BOX = 707, BLUE_BOX = 708;

// The colour to confirm in the next colour dialog; the dialog is answered
// on the GUI thread itself, right after it has initialised.
COLORREF colour_to_pick = 0;

LRESULT CALLBACK answer_colour_dialog(int code, WPARAM wParam, LPARAM lParam) {
    const CWPRETSTRUCT* call = (const CWPRETSTRUCT*)lParam;
    if (code == HC_ACTION && call->message == WM_INITDIALOG && GetDlgItem(call->hwnd, RED_BOX)) {
        SetDlgItemInt(call->hwnd, RED_BOX, GetRValue(colour_to_pick), FALSE);
        SetDlgItemInt(call->hwnd, GREEN_BOX, GetGValue(colour_to_pick), FALSE);
        SetDlgItemInt(call->hwnd, BLUE_BOX, GetBValue(colour_to_pick), FALSE);
        PostMessageA(call->hwnd, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Sources of a few kinds, each small enough for one progress report (every
// report repaints the bar, the slow part under Wine) but the last.
std::vector<Bytes> soak_sources() {
    std::vector<Bytes> sources;
    sources.push_back({'a', 'b', 'c'});
    Bytes text;
    for (int i = 0; text.size() < 500; i++) {
        std::string line = "TEXT " + std::to_string(i) + ",20 \"MORVA\"\r\n";
        text.insert(text.end(), line.begin(), line.end());
    }
    sources.push_back(text);
    Bytes noise(400);
    uint32_t x = 99;
    for (uint8_t& byte : noise) {
        x = x * 1103515245u + 12345u;
        byte = (uint8_t)(x >> 23);
    }
    sources.push_back(noise);
    Bytes longer;
    while (longer.size() < 6000)
        longer.insert(longer.end(), text.begin(), text.end());
    sources.push_back(longer);
    return sources;
}

class Soak : public FileTestFolder {
protected:
    void SetUp() override {
        FileTestFolder::SetUp();
        sources = soak_sources();
        for (size_t i = 0; i < sources.size(); i++)
            write_file(source_path(i), sources[i]);
        hook = SetWindowsHookExA(WH_CALLWNDPROCRET, answer_colour_dialog, nullptr,
                                 GetCurrentThreadId());
    }

    void TearDown() override {
        UnhookWindowsHookEx(hook);
        FileTestFolder::TearDown();
    }

    std::string source_path(size_t i) const { return folder + "source" + std::to_string(i); }

    // One round: a pack and a restore checked byte for byte (the big source
    // only every 25th round), a failing restore now and then, every text
    // tool, a key, a colour change every COLOUR_EVERY rounds, and a full
    // repaint so that every coloured control asks for its brush.
    void one_round(uint32_t round) {
        size_t which = round % 25 == 0 ? sources.size() - 1 : round % (sources.size() - 1);
        run(compress_button, source_path(which), folder + "soak.pak");
        run(expand_button, folder + "soak.pak", folder + "soak.out");
        EXPECT_TRUE(read_file(folder + "soak.out") == sources[which]) << "round " << round;
        file_operations += 2;
        if (round % 7 == 0) {
            run(expand_button, source_path(which), folder + "soak.out");  // not a packed file
            file_operations++;
        }

        char text[32];
        std::snprintf(text, sizeof text, "soak %05u", round);
        SetWindowTextA(md5_input_edit, text);
        click(md5_button);
        SetWindowTextA(b64_input_edit, text);
        click(encode_button);
        click(standard_checkbox);
        click(encode_button);
        if (IsWindowEnabled(decode_button)) {
            SetWindowTextA(b64_input_edit, "c29hayAwMDAwMA==");
            click(decode_button);
        }
        text_clicks += 5;
        PostMessageA(key_capture_edit, WM_KEYDOWN, 'A' + round % 26, 1);

        if (round % COLOUR_EVERY == 0) {
            colour_to_pick = RGB(round % 256, (round * 7) % 256, (round * 13) % 256);
            click(pick_colour_button);
            colour_changes++;
            RedrawWindow(window, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        }
        drain_messages();
    }

    // Wine's colour dialog keeps some heap blocks of its own each time it
    // runs (ChooseColorA called directly keeps the same); how many per run,
    // so that the soak can tell them from the window's.
    double dialog_blocks_per_run() {
        COLORREF custom[16] = {};
        CHOOSECOLORA dialog = {};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = window;
        dialog.lpCustColors = custom;
        ChooseColorA(&dialog);
        drain_messages();
        const ResourceCounts before = count_memory();
        for (uint32_t i = 0; i < CALIBRATION_DIALOGS; i++) {
            ChooseColorA(&dialog);
            drain_messages();
        }
        const ResourceCounts after = count_memory();
        if (after.heap_blocks <= before.heap_blocks)
            return 0;
        return (double)(after.heap_blocks - before.heap_blocks) / CALIBRATION_DIALOGS;
    }

    std::vector<Bytes> sources;
    HHOOK hook = nullptr;
    uint32_t file_operations = 0, text_clicks = 0, colour_changes = 0;
};

TEST_F(Soak, ObjectsAndMemoryStayFlat) {
    const double dialog_blocks = dialog_blocks_per_run();
    // The first round makes what the window keeps for good: brushes,
    // the edit fields' buffers, the dialog's class.
    one_round(0);
    EXPECT_EQ(ansi_text(colour_code_edit), "0x000000");
    const ResourceCounts before = count_resources();
    const DWORD start = GetTickCount();
    for (uint32_t round = 1; round <= ROUNDS; round++)
        one_round(round);
    const DWORD seconds = (GetTickCount() - start + 500) / 1000;
    const ResourceCounts after = count_resources();

    char expected_colour[16];
    std::snprintf(expected_colour, sizeof expected_colour, "0x%06X",
                  (unsigned)(colour_to_pick & 0xFFFFFF));
    EXPECT_EQ(ansi_text(colour_code_edit), expected_colour);

    std::printf("soak: %u rounds in %lu s: %u file operations, %u text tool clicks, "
                "%u colour changes\n",
                ROUNDS, (unsigned long)seconds, file_operations, text_clicks, colour_changes);
    std::printf("soak: GDI objects %u -> %u, USER objects %u -> %u%s\n", before.gdi_objects,
                after.gdi_objects, before.user_objects, after.user_objects,
                after.probed ? " (counted by probing: GetGuiResources is a stub here)" : "");
    const uint32_t dialogs_keep = (uint32_t)(dialog_blocks * colour_changes + 0.5);
    std::printf("soak: heap %llu -> %llu bytes in %u -> %u blocks (the colour dialog keeps "
                "%.1f blocks a run by itself: %u), private memory %llu -> %llu KiB\n",
                (unsigned long long)before.heap_bytes, (unsigned long long)after.heap_bytes,
                before.heap_blocks, after.heap_blocks, dialog_blocks, dialogs_keep,
                (unsigned long long)before.private_bytes / 1024,
                (unsigned long long)after.private_bytes / 1024);
    EXPECT_EQ(after.gdi_objects, before.gdi_objects);
    EXPECT_LE(after.user_objects, before.user_objects + 2);  // shared with Wine's own
    // A block kept per file operation or per click would add hundreds.
    EXPECT_LE(after.heap_blocks, before.heap_blocks + dialogs_keep + dialogs_keep / 4 + 8);
    EXPECT_LE(after.heap_bytes, before.heap_bytes + 32 * (dialogs_keep + 8) + 16 * 1024);
    EXPECT_LE(after.private_bytes, before.private_bytes + 1024 * 1024);
}

}  // namespace
