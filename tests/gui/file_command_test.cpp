// The compress and expand buttons write byte for byte what the engines give
// in memory, decline the cases with nothing to do without a trace, fail
// with the notice everywhere else, and no failure loses, truncates or
// leaves behind a file; the busy state is entered and always left.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "compression/packed_file.h"
#include "shell/controls.h"
#include "tests/fixtures/worked_bytes.h"
#include "tests/gui/file_test_folder.h"

namespace {

// Drives the compress and expand buttons of the real main window on files in a test folder, then
// judges each run by three things: the bytes on disk, the names left in the folder, and what the
// window shows. A run ends in one of three looks: untouched, with the information text; done; or
// failed, with the notice. Results are compared with the in-memory engines or with worked bytes.
// The last test looks at the window from within a running operation, through a probe window whose
// message is handled while the operation is under way.
const wchar_t INFO_TEXT[] = L"LZSS算法，内存压缩/解压，请不要压缩大文件。";

const Bytes& ABC_PACKED = worked::ABC_PACKED;

// Lines of text with runs of binary noise between them, as in a script
// with embedded resources: it packs, but not trivially.
Bytes mixed_bytes(size_t size) {
    // The fixed seed makes the bytes the same on each run, so the packed result is repeatable too.
    std::mt19937 generator(7);
    Bytes bytes;
    while (bytes.size() < size) {
        std::string line = "SEND 0x" + std::to_string(generator() % 100000) + " TEXT \"第" +
                           std::to_string(bytes.size() % 977) + "行\"\r\n";
        bytes.insert(bytes.end(), line.begin(), line.end());
        if (generator() % 8 == 0)
            for (int i = 0; i < 200; i++)
                bytes.push_back((uint8_t)generator());
    }
    // The loop stops after a whole line, perhaps with 200 noise bytes behind it, and so can
    // overshoot; this cuts the result to the exact size.
    bytes.resize(size);
    return bytes;
}

// Holds for folders as well as files, since either has attributes.
bool exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class FileCommand : public FileTestFolder {
protected:
    void compress(const std::string& source, const std::string& target) {
        run(compress_button, source, target);
    }
    void expand(const std::string& source, const std::string& target) {
        run(expand_button, source, target);
    }

    // The failure notice appears in the same label as the information text, so a visible label is
    // not enough: the text must match too, and the bar must be hidden.
    bool fresh_shown() const {
        return IsWindowVisible(info_label) && !has_visible_style(progress_bar) &&
               wide_text(info_label) == INFO_TEXT;
    }
};

TEST_F(FileCommand, ThreeBytesGiveTheSixteenBytePackedFileAndBack) {
    write_file(path("abc.txt"), ABC_TEXT);
    compress(path("abc.txt"), path("abc.pak"));
    EXPECT_EQ(read_file(path("abc.pak")), ABC_PACKED);
    EXPECT_TRUE(done_shown());
    expand(path("abc.pak"), path("abc.out"));
    EXPECT_EQ(read_file(path("abc.out")), ABC_TEXT);
    EXPECT_TRUE(done_shown());
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"abc.out", "abc.pak", "abc.txt"}));
}

TEST_F(FileCommand, RandomMegabytePacksAndRestores) {
    // Incompressible: its stream is longer than the source plus 1012 bytes,
    // the room a packed file used to get.
    Bytes source = random_bytes(1 << 20, 12345);
    write_file(path("random.bin"), source);
    compress(path("random.bin"), path("random.pak"));
    Bytes packed = read_file(path("random.pak"));
    EXPECT_TRUE(done_shown());
    // Guards the premise of the test: for a source of 1048576 bytes the packed file must exceed
    // 1049600. If the data did pack smaller, the room needed for growth would go untested.
    EXPECT_GT(packed.size(), source.size() + 1024);
    EXPECT_TRUE(packed == pack_in_memory(source));
    expand(path("random.pak"), path("random.out"));
    EXPECT_TRUE(done_shown());
    EXPECT_TRUE(read_file(path("random.out")) == source);
}

TEST_F(FileCommand, MixedFileGivesTheEnginesBytes) {
    Bytes source = mixed_bytes(300 * 1024);
    write_file(path("mixed.bin"), source);
    compress(path("mixed.bin"), path("mixed.pak"));
    Bytes packed = read_file(path("mixed.pak"));
    EXPECT_LT(packed.size(), source.size());
    EXPECT_TRUE(packed == pack_in_memory(source));
    expand(path("mixed.pak"), path("mixed.out"));
    EXPECT_TRUE(read_file(path("mixed.out")) == source);
}

TEST_F(FileCommand, NothingToDoChangesNothing) {
    write_file(path("abc.txt"), ABC_TEXT);
    CreateDirectoryA(path("folder").c_str(), nullptr);
    struct Case {
        const char* what;
        std::string source, target;
    } cases[] = {
        {"empty paths", "", ""},
        {"empty source path", "", path("out.pak")},
        {"missing source", path("missing.txt"), path("out.pak")},
        {"folder as source", path("folder"), path("out.pak")},
        {"empty target path", path("abc.txt"), ""},
    };
    // All ten runs share one window. A case that started an operation would leave the bar or the
    // notice showing, and fresh_shown would fail for it.
    for (HWND button : {compress_button, expand_button}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            run(button, c.source, c.target);
            EXPECT_TRUE(fresh_shown());
            EXPECT_EQ(folder_entries(), (std::vector<std::string>{"abc.txt", "folder"}));
            EXPECT_TRUE(IsWindowEnabled(window));
        }
    }
}

// An empty source counts as a failure, unlike a missing one, which counts as nothing to do. The
// first run shows that no target is created, the later ones that an existing target keeps its
// contents.
TEST_F(FileCommand, EmptySourceFailsWithoutTouchingTheTarget) {
    write_file(path("empty.txt"), {});
    compress(path("empty.txt"), path("new.pak"));
    EXPECT_TRUE(notice_shown());
    EXPECT_FALSE(exists(path("new.pak")));

    write_file(path("old.pak"), KEEP_ME);
    for (HWND button : {compress_button, expand_button}) {
        run(button, path("empty.txt"), path("old.pak"));
        EXPECT_TRUE(notice_shown());
        EXPECT_EQ(read_file(path("old.pak")), KEEP_ME);
    }
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"empty.txt", "old.pak"}));
}

TEST_F(FileCommand, DamagedPackedFilesFailAndLeaveTheTarget) {
    struct Case {
        std::string what;
        Bytes packed;
    };
    std::vector<Case> cases;
    // Flips the lowest bit of each byte in turn, which gives 16 cases for the 16-byte file. Damage
    // anywhere in it must therefore be noticed, not just damage to the signature.
    for (size_t at = 0; at < ABC_PACKED.size(); at++) {
        Bytes changed = ABC_PACKED;
        changed[at] ^= 0x01;  // the signature for at < 4, else checksum, size or stream
        cases.push_back({"byte " + std::to_string(at) + " changed", changed});
    }
    cases.push_back({"original size 0", worked::ZERO_SIZE_PACKED});
    // Prefixes of the valid file, from nothing at all up to 11 of its 16 bytes, so reading has to
    // cope with a file that ends early.
    for (size_t length : {0, 1, 4, 8, 11})
        cases.push_back({std::to_string(length) + " bytes only",
                         Bytes(ABC_PACKED.begin(), ABC_PACKED.begin() + length)});

    write_file(path("target.bin"), KEEP_ME);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("source.pak"), c.packed);
        expand(path("source.pak"), path("target.bin"));
        EXPECT_TRUE(notice_shown());
        // The old target must survive even when the damage lies in the stream itself, so it may
        // not be given up before expansion has succeeded. The folder listing that follows would
        // also show a stray temporary file.
        EXPECT_EQ(read_file(path("target.bin")), KEEP_ME);
        EXPECT_EQ(folder_entries(), (std::vector<std::string>{"source.pak", "target.bin"}));
    }
}

// With source and target the same, opening the target for writing before the source has been read
// would destroy the input. The single name left at the end shows that no helper file stays behind.
TEST_F(FileCommand, SamePathIsReplacedInBothDirections) {
    Bytes source = mixed_bytes(20000);
    write_file(path("script.txt"), source);
    compress(path("script.txt"), path("script.txt"));
    EXPECT_TRUE(done_shown());
    EXPECT_TRUE(read_file(path("script.txt")) == pack_in_memory(source));
    expand(path("script.txt"), path("script.txt"));
    EXPECT_TRUE(done_shown());
    EXPECT_TRUE(read_file(path("script.txt")) == source);
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"script.txt"}));
}

TEST_F(FileCommand, UnwritableTargetsFailAndLeaveNoFileBehind) {
    write_file(path("abc.txt"), ABC_TEXT);
    write_file(path("abc.pak"), ABC_PACKED);
    write_file(path("locked.bin"), KEEP_ME);
    SetFileAttributesA(path("locked.bin").c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryA(path("folder").c_str(), nullptr);
    // Taken once all the fixtures exist, since each failed run is compared with it. It holds names
    // only, so the contents of the locked file and the source are checked separately after the
    // loops.
    const std::vector<std::string> before = folder_entries();

    struct Case {
        const char* what;
        std::string target;
    } cases[] = {
        {"read-only target", path("locked.bin")},
        {"folder as target", path("folder")},
        {"target in a missing folder", path("missing\\out.bin")},
        {"path ending in a separator", path("folder\\")},
    };
    for (HWND button : {compress_button, expand_button}) {
        // Each button gets a source it can process, so the failure has to come from the target and
        // not from the input.
        std::string source = button == compress_button ? path("abc.txt") : path("abc.pak");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            run(button, source, c.target);
            EXPECT_TRUE(notice_shown());
            EXPECT_EQ(folder_entries(), before);
        }
    }
    EXPECT_EQ(read_file(path("locked.bin")), KEEP_ME);
    EXPECT_EQ(read_file(path("abc.txt")), ABC_TEXT);
    // Nothing was written inside the folder either.
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(path("folder\\*.*").c_str(), &entry);
    int entries = 0;
    // The first entry arrives with the search handle, so it is counted before the next one is
    // asked for. A file left in the folder would bring the count to at least 3.
    if (search != INVALID_HANDLE_VALUE) {
        do
            entries++;
        while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    EXPECT_LE(entries, 2);  // "." and ".." at most
}

TEST_F(FileCommand, SourceOf4GiBOrMoreFails) {
    // A sparse file of 4 GiB + 3 bytes: its low size word alone says 3.
    HANDLE file = CreateFileA(path("huge.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER end;
    end.QuadPart = 0x100000003LL;
    ASSERT_TRUE(SetFilePointerEx(file, end, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    // The file was opened with share mode 0, so it must be closed before the program can open it
    // as a source.
    CloseHandle(file);

    // Working from the low size word alone would handle 3 bytes and report success, so the notice
    // shows that the high word is taken into account.
    compress(path("huge.bin"), path("huge.pak"));
    EXPECT_TRUE(notice_shown());
    EXPECT_FALSE(exists(path("huge.pak")));
    expand(path("huge.bin"), path("huge.out"));
    EXPECT_TRUE(notice_shown());
    EXPECT_FALSE(exists(path("huge.out")));
}

// Runs all three operations in one window, because the point is what one leaves for the next: the
// notice has to replace the bar after the failure, and the bar has to replace the notice again.
TEST_F(FileCommand, BarAndNoticeThroughSuccessFailureSuccess) {
    write_file(path("abc.txt"), ABC_TEXT);
    write_file(path("empty.txt"), {});
    EXPECT_TRUE(fresh_shown());
    compress(path("abc.txt"), path("abc.pak"));
    EXPECT_TRUE(done_shown());
    compress(path("empty.txt"), path("empty.pak"));
    EXPECT_TRUE(notice_shown());
    // The notice is gone for good once an operation starts again.
    compress(path("abc.txt"), path("abc.pak"));
    EXPECT_TRUE(done_shown());
    EXPECT_FALSE(IsWindowVisible(info_label));
}

// Unlocking the tools enables the decode button whatever the box says, so after an operation its
// state has to be set from the box again. Success, failure and nothing to do may end along
// different paths, so each is tried with the box in both states.
TEST_F(FileCommand, DecodeButtonFollowsTheBoxAfterEveryOperation) {
    write_file(path("abc.txt"), ABC_TEXT);
    write_file(path("empty.txt"), {});
    struct Operation {
        const char* what;
        HWND button;
        std::string source, target;
    } operations[] = {
        {"success", compress_button, path("abc.txt"), path("abc.pak")},
        {"failure", expand_button, path("abc.txt"), path("abc.out")},
        {"nothing to do", compress_button, path("missing.txt"), path("x.pak")},
    };
    for (bool checked : {false, true, false}) {
        SendMessageA(standard_checkbox, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
        // BM_SETCHECK changes the box without sending the click notification, so the button is
        // brought into line by hand before the operations start.
        EnableWindow(decode_button, checked);
        for (const Operation& operation : operations) {
            SCOPED_TRACE(std::string(operation.what) + (checked ? ", checked" : ", unchecked"));
            run(operation.button, operation.source, operation.target);
            // IsWindowEnabled returns an integer that is merely nonzero for true, hence the
            // comparison with 0 before it is matched against a bool.
            EXPECT_EQ(IsWindowEnabled(decode_button) != 0, checked);
            EXPECT_TRUE(IsWindowEnabled(window));
            EXPECT_TRUE(IsWindowEnabled(compress_button));
            EXPECT_TRUE(IsWindowEnabled(standard_checkbox));
            EXPECT_EQ(GetMenuState(system_menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED, 0u);
        }
    }
}

// What the window looks like from inside a running operation: a message
// posted before the click reaches this probe when the engine's progress
// report drains the queue.
struct BusyLook {
    // Stays false if the probe's message is not handled, in which case the other fields tell
    // nothing; the test therefore asserts this one first.
    bool seen = false;
    bool window_enabled, tools_enabled, close_greyed, bar_visible, label_visible;
};
BusyLook busy_look;

// Runs on the GUI thread in the middle of the operation and stores its findings in busy_look, as a
// window procedure has no other way to hand them to the test. The main window arrives in wParam.
LRESULT CALLBACK probe_proc(HWND probe, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_APP) {
        HWND main_window = (HWND)wParam;
        busy_look.seen = true;
        busy_look.window_enabled = IsWindowEnabled(main_window);
        // One button, one edit field and the check box stand for the tools. A single one still
        // enabled makes this true and fails the test.
        busy_look.tools_enabled = IsWindowEnabled(compress_button) ||
                                  IsWindowEnabled(source_file_edit) ||
                                  IsWindowEnabled(standard_checkbox);
        busy_look.close_greyed =
            (GetMenuState(system_menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) != 0;
        busy_look.bar_visible = has_visible_style(progress_bar);
        busy_look.label_visible = has_visible_style(info_label);
        // The user closing the program now must not end it under the
        // running operation.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(probe, message, wParam, lParam);
}

TEST_F(FileCommand, WhileRunningEverythingIsLockedAndQuitIsLost) {
    HWND probe = create_probe("MorvaBusyProbe", probe_proc);
    ASSERT_NE(probe, nullptr);

    write_file(path("mixed.bin"), mixed_bytes(100000));
    busy_look = BusyLook();
    // Posted, not sent: a sent message would run the probe at once, before the operation had
    // locked anything.
    PostMessageA(probe, WM_APP, (WPARAM)window, 0);
    compress(path("mixed.bin"), path("mixed.pak"));

    ASSERT_TRUE(busy_look.seen);
    // The main window itself must be disabled too, which set_tools_enabled does not do: it locks
    // just the tools and the Close item.
    EXPECT_FALSE(busy_look.window_enabled);
    EXPECT_FALSE(busy_look.tools_enabled);
    EXPECT_TRUE(busy_look.close_greyed);
    EXPECT_TRUE(busy_look.bar_visible);
    EXPECT_FALSE(busy_look.label_visible);
    MSG message;
    // The quit request made by the probe must have been taken off the queue during the operation.
    // Still waiting there, it would end the program's message loop right after the work was done.
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(done_shown());

    destroy_probe(probe, "MorvaBusyProbe");
}

}  // namespace
