// While a file command runs, the progress bar gets exactly the engine's
// reports, in packing and in restoring, starting from wherever it stood
// (nothing resets it first), and each report drains the queue; the
// program's message loop and the progress pump both translate keys into
// characters.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <random>
#include <string>
#include <vector>

#include "compression/packed_file.h"
#include "shell/busy_state.h"
#include "shell/controls.h"
#include "shell/startup.h"
#include "tests/gui/file_test_folder.h"

namespace {

std::vector<int> engine_reports;
void record_engine_report(int percent) { engine_reports.push_back(percent); }

// What the bar was told while it was watched, and where it stood when the
// first position came.
struct BarWatch {
    WNDPROC real = nullptr;
    std::vector<int> positions;
    LRESULT position_before_first = -1;
    bool probe_seen_during_reports = false;
};
BarWatch bar_watch;

LRESULT CALLBACK watched_bar_proc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PBM_SETPOS) {
        if (bar_watch.positions.empty())
            bar_watch.position_before_first = CallWindowProcA(bar_watch.real, bar, PBM_GETPOS, 0, 0);
        bar_watch.positions.push_back((int)wParam);
    }
    return CallWindowProcA(bar_watch.real, bar, message, wParam, lParam);
}

// A window that only notes that the message posted to it before the click
// was dispatched while reports came.
LRESULT CALLBACK probe_proc(HWND probe, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        bar_watch.probe_seen_during_reports = !bar_watch.positions.empty();
        return 0;
    }
    return DefWindowProcA(probe, message, wParam, lParam);
}

Bytes script_lines(size_t size) {
    std::mt19937 generator(11);
    Bytes bytes;
    while (bytes.size() < size) {
        std::string line = "TEXT " + std::to_string(generator() % 640) + "," +
                           std::to_string(generator() % 480) + ",\"line\"\r\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
    }
    bytes.resize(size);
    return bytes;
}

using ProgressReports = FileTestFolder;

TEST_F(ProgressReports, BarGetsTheEnginesReportsFromWhereItStood) {
    const Bytes source = script_lines(200000);
    const Bytes packed = pack_in_memory(source);
    write_file(path("script.txt"), source);
    write_file(path("script.pak"), packed);

    // The reports of the same work done in memory.
    engine_reports.clear();
    Bytes scratch(packed_capacity((uint32_t)source.size()));
    pack_buffer(source.data(), (uint32_t)source.size(), scratch.data(), (uint32_t)scratch.size(),
                record_engine_report);
    const std::vector<int> packing_reports = engine_reports;
    engine_reports.clear();
    Bytes restored(source.size());
    restore_packed(packed.data(), (uint32_t)packed.size(), restored.data(), record_engine_report);
    const std::vector<int> restoring_reports = engine_reports;
    ASSERT_GT(restoring_reports.size(), 10u);

    HWND probe = create_probe("MorvaReportProbe", probe_proc);
    ASSERT_NE(probe, nullptr);

    struct Case {
        const char* what;
        HWND button;
        const char* source;
        int bar_before;
        const std::vector<int>* reports;
    } cases[] = {
        {"restoring, bar at 37", expand_button, "script.pak", 37, &restoring_reports},
        {"packing, bar at 37", compress_button, "script.txt", 37, &packing_reports},
        {"restoring, bar at 0", expand_button, "script.pak", 0, &restoring_reports},
        {"restoring, bar at 100", expand_button, "script.pak", 100, &restoring_reports},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SendMessageA(progress_bar, PBM_SETPOS, (WPARAM)c.bar_before, 0);
        bar_watch = BarWatch();
        bar_watch.real =
            (WNDPROC)SetWindowLongPtrA(progress_bar, GWLP_WNDPROC, (LONG_PTR)watched_bar_proc);
        PostMessageA(probe, WM_APP, 0, 0);
        run(c.button, path(c.source), path("out.bin"));
        SetWindowLongPtrA(progress_bar, GWLP_WNDPROC, (LONG_PTR)bar_watch.real);

        EXPECT_EQ(bar_watch.position_before_first, c.bar_before);
        EXPECT_EQ(bar_watch.positions, *c.reports);
        EXPECT_TRUE(bar_watch.probe_seen_during_reports);
    }
    EXPECT_EQ(read_file(path("out.bin")), source);
    destroy_probe(probe, "MorvaReportProbe");
}

using MessageLoops = MainWindowTest;

// A posted key-down reaches the capture field, and the character that
// TranslateMessage makes of it follows, in the program's own loop (ended
// by the quit message posted behind the key) and in the progress pump.
TEST_F(MessageLoops, BothLoopsTurnAKeyIntoItsCharacter) {
    struct Case {
        const char* what;
        void (*loop)();
    } cases[] = {
        {"run_message_loop",
         [] {
             PostQuitMessage(0);
             run_message_loop();
         }},
        {"pump_progress", [] { pump_progress(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetWindowTextA(key_code_edit, "");
        PostMessageA(key_capture_edit, WM_KEYDOWN, 'A', 1);
        c.loop();
        EXPECT_EQ(ansi_text(key_code_edit), "0x61");
    }
    EXPECT_TRUE(IsWindow(window));
}

}  // namespace
