// The program's resources are what the window needs, and start-up makes the
// main window with its class, caption, style, icon, size and centred place.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "common/text_resources.h"
#include "resources/resource_ids.h"
#include "shell/controls.h"
#include "shell/main_window.h"
#include "tests/gui/window_fixture.h"

// Checks start-up at several depths, from raw resources to the whole program. The resource tests
// read the running test executable itself and need no window. The StartUp tests each get a newly
// made main window from the MainWindowTest fixture, along with the creation requests its hook
// recorded, and compare both with fixed values. The Entry tests call WinMain in a child process,
// prepared by thread hooks, and judge it by its exit code: 0 passes, 3 means a message loop ran
// without a window, 4 means WinMain returned to its caller.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int);

namespace {

// Works out as 2 << 10 | 4 = 2052, the language the resources are looked up in.
const LANGID SIMPLIFIED_CHINESE = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);

struct TableText {
    UINT id;
    const wchar_t* text;
};

// Expected text for each id. The ids run without a gap, so the test can probe 108 and 131 as the
// nearest ids outside.
const TableText string_table[] = {
    {109, L"MORVA 助手 - V4.0.Varnhol"},
    {110, L"字符串MD5编码(SHEL命令设置密码使用)"},
    {111, L"输入"},
    {112, L"输出"},
    {113, L"计算"},
    {114, L"字符串BASE64编码(ADSL命令加密用户资料使用)"},
    {115, L"常规算法"},
    {116, L"编码"},
    {117, L"解码"},
    {118, L"颜色代码和按键代码(LOGO、SEND和TEXT命令使用)"},
    {119, L"颜色代码"},
    {120, L"取颜色"},
    {121, L"按键代码"},
    {122, L"在此按键"},
    {123, L"输入的字符串过长"},
    {124, L"压缩/解压文件(用于压缩加密MORVA脚本/资源)"},
    {125, L"浏览"},
    {126, L"压缩"},
    {127, L"解压"},
    {128, L"发生错误，文件未被压缩/解压或读写文件出错。"},
    {129, L"机器硬件编码"},
    {130, L"LZSS算法，内存压缩/解压，请不要压缩大文件。"},
};

// A null name gives the module of the running executable, so the resources have to be linked into
// the test program.
HMODULE self() { return GetModuleHandleA(nullptr); }

// Copies a resource by its stored size, so zero bytes inside binary data survive. The lookup is
// for one exact language; a resource that is not found gives an empty string, which makes the
// callers' checks fail. Resource memory belongs to the module and is not freed here.
std::string resource_bytes(LPCSTR type, LPCSTR name) {
    HRSRC found = FindResourceExA(self(), type, name, SIMPLIFIED_CHINESE);
    if (!found)
        return "";
    HGLOBAL loaded = LoadResource(self(), found);
    return std::string((const char*)LockResource(loaded), SizeofResource(self(), found));
}

TEST(Resources, StringTableHoldsExactlyIds109To130) {
    for (const TableText& entry : string_table) {
        // Zeroed for each entry, so a string that fails to load compares as empty instead of as
        // the previous text.
        wchar_t text[128] = {};
        LoadStringW(self(), entry.id, text, 128);
        EXPECT_STREQ(text, entry.text) << "string " << entry.id;
    }
    for (UINT outside : {108u, 131u}) {
        wchar_t text[8] = {};
        EXPECT_EQ(LoadStringW(self(), outside, text, 8), 0) << "string " << outside;
    }
    // The sixteen-string blocks 7, 8 and 9 carry them, all in 2052.
    for (int block = 7; block <= 9; block++)
        EXPECT_NE(FindResourceExA(self(), (LPCSTR)RT_STRING, MAKEINTRESOURCEA(block),
                                  SIMPLIFIED_CHINESE), nullptr);
}

TEST(Resources, LoadTextGivesAnsiBytesOfCodePage936) {
    // The byte counts below hold only in this code page, so another one ends the test here.
    ASSERT_EQ(GetACP(), 936u) << "the tests run with LANG=zh_CN.UTF-8";
    char text[TEXT_BUFFER_SIZE] = {};
    // The count is in bytes without the ending zero: 6 for "MORVA ", 4 for the two Chinese
    // characters and 15 for the rest make 25.
    EXPECT_EQ(load_text(TEXT_CAPTION, text), 25u);
    EXPECT_STREQ(text, "MORVA \xD6\xFA\xCA\xD6 - V4.0.Varnhol");
    char failure[TEXT_BUFFER_SIZE] = {};
    // 21 double-byte characters, punctuation included, and one slash: 2 * 21 + 1 = 43.
    EXPECT_EQ(load_text(TEXT_FILE_FAILURE, failure), 43u);
    char missing[TEXT_BUFFER_SIZE] = {};
    EXPECT_EQ(load_text(131, missing), 0u);
    EXPECT_STREQ(missing, "");
}

TEST(Resources, IconGroupHas64And48PixelImagesOf32Bits) {
    // GRPICONDIR: reserved, type 1, count; then 14-byte entries of width,
    // height, colours, reserved, planes, bit count, size, id.
    std::string group = resource_bytes((LPCSTR)RT_GROUP_ICON, MAKEINTRESOURCEA(ICON_MAIN));
    // Must be an ASSERT: the reads below go up to byte 33 and would run past a shorter resource.
    ASSERT_EQ(group.size(), 6u + 2 * 14);
    const unsigned char* bytes = (const unsigned char*)group.data();
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[4], 2);
    const int expected_sizes[2] = {64, 48};
    for (int i = 0; i < 2; i++) {
        const unsigned char* entry = bytes + 6 + 14 * i;
        EXPECT_EQ(entry[0], expected_sizes[i]);
        EXPECT_EQ(entry[1], expected_sizes[i]);
        // The bit count is a little-endian word at offset 6 of the entry; the shift binds tighter
        // than the or.
        EXPECT_EQ(entry[6] | entry[7] << 8, 32) << "bits per pixel";
    }
}

TEST(Resources, ManifestNamesCompressAndCommonControls6) {
    std::string manifest = resource_bytes((LPCSTR)RT_MANIFEST, MAKEINTRESOURCEA(1));
    // Each attribute is searched for separately, so their order in the manifest is free but their
    // spelling and quoting are not.
    for (const char* part : {"name=\"Compress\"", "processorArchitecture=\"x86\"",
                             "version=\"1.0.0.0\"", "type=\"win32\"",
                             "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
                             "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
        EXPECT_NE(manifest.find(part), std::string::npos) << part;
}

// The negative cases fix the direction of rounding: 401 - 408 = -7 must give -4, where plain
// integer division would give -3. 437 - 436 = 1 gives 0.
TEST(Centring, HalfTheDifferenceRoundedDown) {
    struct Case {
        int screen, window, origin;
    } cases[] = {
        {1024, 408, 308}, {768, 436, 166}, {800, 408, 196}, {600, 436, 82},
        {400, 408, -4},   {401, 408, -4},  {436, 436, 0},   {437, 436, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centred_origin(c.screen, c.window), c.origin) << c.screen << " " << c.window;
}

using StartUp = MainWindowTest;

TEST_F(StartUp, ClassIsNamedByCaptionWithArrowCursorAndButtonFace) {
    char caption[TEXT_BUFFER_SIZE] = {};
    load_text(TEXT_CAPTION, caption);
    WNDCLASSEXA info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetClassInfoExA(program_instance, caption, &info));
    EXPECT_EQ(info.style, (UINT)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(info.lpfnWndProc, &main_window_proc);
    EXPECT_EQ(info.hCursor, LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
    // A system colour index plus one stands in for a brush handle here: COLOR_BTNFACE is 15, hence
    // 16.
    EXPECT_EQ(info.hbrBackground, (HBRUSH)16);
    EXPECT_EQ(info.hIcon, nullptr);
    EXPECT_EQ(info.lpszMenuName, nullptr);
    EXPECT_EQ(info.cbClsExtra, 0);
    EXPECT_EQ(info.cbWndExtra, 0);

    char class_name[TEXT_BUFFER_SIZE] = {};
    GetClassNameA(window, class_name, sizeof class_name);
    EXPECT_STREQ(class_name, caption);
    EXPECT_EQ(wide_text(window), L"MORVA 助手 - V4.0.Varnhol");
    EXPECT_EQ(program_instance, GetModuleHandleA(nullptr));
}

TEST_F(StartUp, FixedSizeWindowCentredOnTheScreen) {
    // front() on an empty vector is undefined, so the test stops here if the hook recorded
    // nothing.
    ASSERT_FALSE(created.empty());
    const CreationRequest& request = created.front();
    EXPECT_EQ(request.window, window);
    // WS_VISIBLE, WS_CAPTION, WS_SYSMENU and WS_MINIMIZEBOX together; without WS_THICKFRAME and
    // WS_MAXIMIZEBOX the user cannot resize the window.
    EXPECT_EQ(request.style, 0x10CA0000u);
    // The system adds WS_EX_WINDOWEDGE to a captioned window before even
    // the hook sees the request.
    EXPECT_EQ(request.ex_style & ~(DWORD)WS_EX_WINDOWEDGE, 0u);
    EXPECT_EQ(request.parent, nullptr);
    EXPECT_EQ(request.menu_or_id, nullptr);
    EXPECT_EQ(request.width, 408);
    EXPECT_EQ(request.height, 436);

    // Windows adds WS_CLIPSIBLINGS to every top-level window and
    // WS_EX_WINDOWEDGE to one with a caption; WS_EX_ACCEPTFILES comes from
    // DragAcceptFiles.
    EXPECT_EQ((DWORD)GetWindowLongA(window, GWL_STYLE), 0x10CA0000u | WS_CLIPSIBLINGS);
    EXPECT_EQ((DWORD)GetWindowLongA(window, GWL_EXSTYLE), (DWORD)(WS_EX_WINDOWEDGE | WS_EX_ACCEPTFILES));
    EXPECT_EQ(GetParent(window), nullptr);
    EXPECT_EQ(GetMenu(window), nullptr);
    EXPECT_TRUE(IsWindowVisible(window));

    RECT outer = {};
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.right - outer.left, 408);
    EXPECT_EQ(outer.bottom - outer.top, 436);
    EXPECT_EQ(outer.left, centred_origin(GetSystemMetrics(SM_CXSCREEN), 408));
    EXPECT_EQ(outer.top, centred_origin(GetSystemMetrics(SM_CYSCREEN), 436));
    // The checks above follow whatever screen is present but rely on centred_origin; on a 1024 by
    // 768 screen the place is also compared with plain numbers.
    if (GetSystemMetrics(SM_CXSCREEN) == 1024 && GetSystemMetrics(SM_CYSCREEN) == 768) {
        EXPECT_EQ(outer.left, 308);
        EXPECT_EQ(outer.top, 166);
    }
}

TEST_F(StartUp, BigIconIsIcon110AndSystemMenuIsKept) {
    HICON big = (HICON)SendMessageA(window, WM_GETICON, ICON_BIG, 0);
    EXPECT_NE(big, nullptr);
    // LoadIconA returns the same shared handle for repeated loads of one icon, so comparing
    // handles is enough.
    EXPECT_EQ(big, LoadIconA(program_instance, MAKEINTRESOURCEA(ICON_MAIN)));
    EXPECT_EQ((HICON)SendMessageA(window, WM_GETICON, ICON_SMALL, 0), nullptr);
    EXPECT_NE(system_menu, nullptr);
    EXPECT_EQ(system_menu, GetSystemMenu(window, FALSE));
}

TEST_F(StartUp, ClosingTheWindowPostsTheQuitMessage) {
    // SendMessageA returns only after the window has handled the close, so the window must already
    // be gone on the next line.
    SendMessageA(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    MSG message;
    EXPECT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    // Keeps TearDown from destroying the same window again.
    window = nullptr;
}

// The program's entry point, run in a child process of its own (it ends
// the process). A hook closes the main window as soon as it is made; a
// message only a message loop would take shows whether one ran.
HHOOK close_hook = nullptr;

LRESULT CALLBACK close_main_window_when_made(int code, WPARAM wParam, LPARAM lParam) {
    // A window without a parent is taken for the main one. The close is posted, not sent, because
    // the window is still being created; it waits in the queue until a message loop fetches it.
    if (code == HCBT_CREATEWND && !((CBT_CREATEWNDA*)lParam)->lpcs->hwndParent)
        PostMessageA((HWND)wParam, WM_CLOSE, 0, 0);
    return CallNextHookEx(close_hook, code, wParam, lParam);
}

// Runs as a message is about to be handed to a caller of GetMessage or PeekMessage, so the WM_APP
// posted beforehand reveals a loop.
LRESULT CALLBACK loop_must_not_run(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && ((MSG*)lParam)->message == WM_APP) {
        std::fprintf(stderr, "a message loop ran without a window\n");
        ExitProcess(3);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void run_program_closing_its_window() {
    // The hook covers this thread alone, so WinMain has to be called on the same one.
    close_hook = SetWindowsHookExA(WH_CBT, close_main_window_when_made, nullptr,
                                   GetCurrentThreadId());
    WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
    std::fprintf(stderr, "WinMain returned\n");
    // Reached only if WinMain returns; the code differs from 0, so the test demands that WinMain
    // end the process itself.
    ExitProcess(4);
}

// The window class is taken already, so the main window cannot be made.
void run_program_without_a_window() {
    char caption[TEXT_BUFFER_SIZE] = {};
    LoadStringA(GetModuleHandleA(nullptr), TEXT_CAPTION, caption, sizeof caption);
    WNDCLASSEXA taken = {};
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = DefWindowProcA;
    taken.hInstance = GetModuleHandleA(nullptr);
    taken.lpszClassName = caption;
    // Same name and instance as the program's own class, so registering that one afterwards fails.
    RegisterClassExA(&taken);
    SetWindowsHookExA(WH_GETMESSAGE, loop_must_not_run, nullptr, GetCurrentThreadId());
    // Queued before WinMain starts, so that a loop would find it at once instead of waiting.
    PostThreadMessageA(GetCurrentThreadId(), WM_APP, 0, 0);
    WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWDEFAULT);
    std::fprintf(stderr, "WinMain returned\n");
    ExitProcess(4);
}

TEST(Entry, ProgramEndsWithExitCode0AfterItsWindowCloses) {
    EXPECT_EXIT(run_program_closing_its_window(), ::testing::ExitedWithCode(0), "");
}

TEST(Entry, ProgramEndsWithExitCode0WhenNoWindowCanBeMade) {
    EXPECT_EXIT(run_program_without_a_window(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
