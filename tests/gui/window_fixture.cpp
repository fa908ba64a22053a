#include "tests/gui/window_fixture.h"

#include "common/text_resources.h"
#include "resources/resource_ids.h"
#include "shell/controls.h"
#include "shell/startup.h"

namespace {

std::vector<CreationRequest>* recording = nullptr;

// Sees each window of the thread just before it is created, with the
// creation arguments as passed to CreateWindowExA.
LRESULT CALLBACK record_creation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && recording) {
        const CREATESTRUCTA* args = ((CBT_CREATEWNDA*)lParam)->lpcs;
        CreationRequest request;
        request.window = (HWND)wParam;
        request.parent = args->hwndParent;
        request.class_name = HIWORD((ULONG_PTR)args->lpszClass) ? args->lpszClass : "#atom";
        request.style = (DWORD)args->style;
        request.ex_style = args->dwExStyle;
        request.x = args->x;
        request.y = args->y;
        request.width = args->cx;
        request.height = args->cy;
        request.menu_or_id = args->hMenu;
        recording->push_back(request);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

void MainWindowTest::SetUp() {
    recording = &created;
    HHOOK hook = SetWindowsHookExA(WH_CBT, record_creation, nullptr, GetCurrentThreadId());
    window = start_main_window();
    UnhookWindowsHookEx(hook);
    recording = nullptr;
    ASSERT_NE(window, nullptr);
    drain_messages();
}

void MainWindowTest::TearDown() {
    if (window)
        DestroyWindow(window);
    drain_messages();
    // The program never unregisters its class; the next test registers it
    // anew.
    char caption[TEXT_BUFFER_SIZE] = {};
    load_text(TEXT_CAPTION, caption);
    UnregisterClassA(caption, program_instance);
}

std::vector<HWND> child_controls(HWND window) {
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

std::wstring wide_text(HWND control) {
    wchar_t text[1024] = {};
    GetWindowTextW(control, text, 1024);
    return text;
}

std::string ansi_text(HWND control) {
    char text[1024] = {};
    GetWindowTextA(control, text, 1024);
    return text;
}

RECT client_rect_in_parent(HWND control) {
    RECT area = {};
    GetWindowRect(control, &area);
    MapWindowPoints(nullptr, GetParent(control), (POINT*)&area, 2);
    return area;
}

bool has_visible_style(HWND control) {
    return (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0;
}

// The progress pump drains the queue the same way; the fixture keeps its
// own copy on purpose, so that setting the window up and tearing it down
// does not change when the pump under test is changed or broken.
void drain_messages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

HWND create_probe(const char* class_name, WNDPROC proc) {
    WNDCLASSA probe_class = {};
    probe_class.lpfnWndProc = proc;
    probe_class.hInstance = GetModuleHandleA(nullptr);
    probe_class.lpszClassName = class_name;
    RegisterClassA(&probe_class);
    return CreateWindowA(class_name, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         probe_class.hInstance, nullptr);
}

void destroy_probe(HWND probe, const char* class_name) {
    DestroyWindow(probe);
    UnregisterClassA(class_name, GetModuleHandleA(nullptr));
}

void click(HWND button) {
    SendMessageA(button, BM_CLICK, 0, 0);
}
