// The file commands write wherever a plain CreateFileA of the target could:
// paths of 259 characters in a folder of 250, devices and named pipes
// (written in place); an existing target keeps its attributes; the result
// is flushed before it is moved; a disk that fills up half way, or a flush
// that fails, ends in the notice with the target as it was and no
// temporary file left.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

#include "shell/controls.h"
#include "tests/fixtures/worked_bytes.h"
#include "tests/gui/file_test_folder.h"
#include "tests/gui/import_patch.h"

namespace {

const Bytes& ABC_PACKED = worked::ABC_PACKED;

// The wide form of an ANSI full path that goes past MAX_PATH.
std::wstring long_form(const std::string& path) {
    std::wstring wide(path.size() + 1, L'\0');
    int length = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], (int)wide.size());
    wide.resize(length > 0 ? length - 1 : 0);
    return L"\\\\?\\" + wide;
}

std::vector<std::wstring> long_folder_entries(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// A folder whose own path is longer than the ANSI calls can make, removed
// with everything in it when the test ends.
struct LongFolder {
    std::wstring wide;
    explicit LongFolder(const std::string& path) : wide(long_form(path)) {
        CreateDirectoryW(wide.c_str(), nullptr);
    }
    ~LongFolder() {
        for (const std::wstring& name : long_folder_entries(wide))
            DeleteFileW((wide + L"\\" + name).c_str());
        RemoveDirectoryW(wide.c_str());
    }
};

class FileReplacement : public FileTestFolder {};

TEST_F(FileReplacement, PathsOf259CharactersInAFolderOf250PackAndRestore) {
    ASSERT_LT(folder.size(), 200u) << folder;
    const std::string long_folder = folder + std::string(250 - folder.size(), 'd');
    ASSERT_EQ(long_folder.size(), 250u);
    LongFolder made(long_folder);
    ASSERT_NE(GetFileAttributesW(made.wide.c_str()), INVALID_FILE_ATTRIBUTES);
    // Eight characters after the separator: 259 in all, the most a field
    // holds and the most CreateFileA takes.
    const std::string source = long_folder + "\\abcd.txt";
    const std::string packed = long_folder + "\\abcd.pak";
    const std::string restored = long_folder + "\\abcd.out";
    ASSERT_EQ(source.size(), 259u);
    const Bytes text = random_bytes(5000, 3);
    write_file(source, text);

    run(compress_button, source, packed);
    EXPECT_TRUE(done_shown());
    EXPECT_EQ(read_file(packed), pack_in_memory(text));
    run(expand_button, packed, restored);
    EXPECT_TRUE(done_shown());
    EXPECT_EQ(read_file(restored), text);
    // The same long path as source and target, in both directions.
    run(compress_button, restored, restored);
    EXPECT_EQ(read_file(restored), pack_in_memory(text));
    run(expand_button, restored, restored);
    EXPECT_EQ(read_file(restored), text);
    EXPECT_EQ(long_folder_entries(made.wide),
              (std::vector<std::wstring>{L"abcd.out", L"abcd.pak", L"abcd.txt"}));
}

// The target under every spelling a user may type: relative to the current
// folder, with "/", "." and "..", in other case, the source itself under
// another name. Each replaces that one file and leaves nothing else.
TEST_F(FileReplacement, EverySpellingOfTheTargetReplacesThatFile) {
    char previous[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    std::string forward = path("target.bin");
    for (char& c : forward)
        if (c == '\\')
            c = '/';
    const std::string last_folder = folder.substr(0, folder.size() - 1);
    const std::string folder_name = last_folder.substr(last_folder.rfind('\\') + 1);
    const std::string spellings[] = {
        "target.bin", ".\\target.bin", "..\\" + folder_name + "\\target.bin", forward,
        path("TARGET.BIN"), path("sub\\..\\target.bin"),
    };
    CreateDirectoryA(path("sub").c_str(), nullptr);
    for (const std::string& spelling : spellings) {
        SCOPED_TRACE(spelling);
        write_file(path("target.bin"), ABC_TEXT);
        run(compress_button, path("target.bin"), spelling);
        EXPECT_TRUE(done_shown());
        EXPECT_EQ(read_file(path("target.bin")), ABC_PACKED);
        run(expand_button, spelling, path("target.bin"));
        EXPECT_EQ(read_file(path("target.bin")), ABC_TEXT);
        EXPECT_EQ(folder_entries(), (std::vector<std::string>{"sub", "target.bin"}));
    }
    SetCurrentDirectoryA(previous);
}

// The server end of a named pipe that takes whatever is written to it. With
// one instance it takes one connection only, as the plain write makes it.
struct PipeReceiver {
    static const int MOST_INSTANCES = 2;
    std::string name;
    int instances;
    HANDLE ends[MOST_INSTANCES];
    Bytes received[MOST_INSTANCES];
    std::thread readers[MOST_INSTANCES];

    PipeReceiver(const std::string& pipe_name, int instance_count)
        : name(pipe_name), instances(instance_count) {
        for (int i = 0; i < instances; i++) {
            ends[i] = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT,
                                       instances, 0, 1 << 16, 0, nullptr);
            HANDLE end = ends[i];
            Bytes* into = &received[i];
            readers[i] = std::thread([end, into] {
                if (!ConnectNamedPipe(end, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED)
                    return;
                uint8_t chunk[4096];
                DWORD got = 0;
                while (ReadFile(end, chunk, sizeof chunk, &got, nullptr) && got)
                    into->insert(into->end(), chunk, chunk + got);
            });
        }
    }

    // Lets waiting instances go by connecting to them, then gives all that
    // arrived.
    Bytes finish() {
        for (int i = 0; i < instances; i++) {
            HANDLE client = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                        nullptr);
            if (client != INVALID_HANDLE_VALUE)
                CloseHandle(client);
        }
        Bytes all;
        for (int i = 0; i < instances; i++) {
            readers[i].join();
            CloseHandle(ends[i]);
            all.insert(all.end(), received[i].begin(), received[i].end());
        }
        return all;
    }
};

// Whether the plain write of the window's first version, CreateFileA with
// CREATE_ALWAYS and one WriteFile, works on `path`.
bool plain_write_works(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL wrote = WriteFile(file, "x", 1, &written, nullptr);
    return CloseHandle(file) && wrote && written == 1;
}

TEST_F(FileReplacement, DevicesAreWrittenInPlace) {
    write_file(path("abc.txt"), ABC_TEXT);
    write_file(path("abc.pak"), ABC_PACKED);
    for (HWND button : {compress_button, expand_button}) {
        const bool packing = button == compress_button;
        const std::string source = path(packing ? "abc.txt" : "abc.pak");
        SCOPED_TRACE(packing ? "packing" : "restoring");

        run(button, source, "NUL");
        EXPECT_TRUE(done_shown()) << "NUL";
        run(button, source, path("NUL"));
        EXPECT_TRUE(done_shown()) << "NUL in a folder";

        for (int instances : {1, 2}) {
            PipeReceiver pipe("\\\\.\\pipe\\morva-window-test", instances);
            run(button, source, pipe.name);
            EXPECT_TRUE(done_shown()) << "named pipe of " << instances << " instances";
            EXPECT_EQ(pipe.finish(), packing ? ABC_PACKED : ABC_TEXT);
        }

        // A program without a console has no CON to write to; the window
        // fails there exactly when the plain write does.
        run(button, source, "CON");
        EXPECT_EQ(done_shown(), plain_write_works("CON")) << "CON";
    }
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"abc.pak", "abc.txt"}));
}

TEST_F(FileReplacement, ExistingTargetKeepsItsAttributes) {
    write_file(path("abc.txt"), ABC_TEXT);
    write_file(path("abc.pak"), ABC_PACKED);
    const DWORD attribute_sets[] = {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM,
                                    FILE_ATTRIBUTE_NORMAL};
    for (HWND button : {compress_button, expand_button}) {
        const bool packing = button == compress_button;
        for (DWORD attributes : attribute_sets) {
            SCOPED_TRACE(std::string(packing ? "packing" : "restoring") + ", attributes " +
                         std::to_string(attributes));
            const std::string target = path("target.bin");
            SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
            write_file(target, KEEP_ME);
            ASSERT_TRUE(SetFileAttributesA(target.c_str(), attributes));
            const DWORD before = GetFileAttributesA(target.c_str());
            run(button, path(packing ? "abc.txt" : "abc.pak"), target);
            EXPECT_TRUE(done_shown());
            EXPECT_EQ(read_file(target), packing ? ABC_PACKED : ABC_TEXT);
            EXPECT_EQ(GetFileAttributesA(target.c_str()), before);
        }
    }
    EXPECT_EQ(folder_entries(), (std::vector<std::string>{"abc.pak", "abc.txt", "target.bin"}));
}

// FlushFileBuffers as the window code calls it: seen, and failing when
// asked, with what the file and the target held at that moment.
struct FlushWatch {
    BOOL(WINAPI* real)(HANDLE) = nullptr;
    std::string target;
    int calls = 0;
    LONGLONG flushed_size = -1;
    Bytes target_then;
    DWORD fail_with = 0;
    HANDLE flushed = nullptr;
    // CloseHandle as the window code calls it, failing (after closing) for
    // the file just flushed when asked: a late write error that only the
    // close reports.
    BOOL(WINAPI* real_close)(HANDLE) = nullptr;
    DWORD close_fails_with = 0;
};
FlushWatch flush_watch;

BOOL WINAPI watched_close(HANDLE handle) {
    BOOL closed = flush_watch.real_close(handle);
    if (handle == flush_watch.flushed && flush_watch.close_fails_with) {
        flush_watch.flushed = nullptr;
        SetLastError(flush_watch.close_fails_with);
        return FALSE;
    }
    return closed;
}

BOOL WINAPI watched_flush(HANDLE file) {
    flush_watch.calls++;
    flush_watch.flushed = file;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file, &size))
        flush_watch.flushed_size = size.QuadPart;
    flush_watch.target_then = read_file(flush_watch.target);
    if (flush_watch.fail_with) {
        SetLastError(flush_watch.fail_with);
        return FALSE;
    }
    return flush_watch.real(file);
}

TEST_F(FileReplacement, ResultIsFlushedBeforeItReplacesTheTarget) {
    const Bytes text = random_bytes(30000, 5);
    write_file(path("text.bin"), text);
    const Bytes packed = pack_in_memory(text);
    flush_watch = FlushWatch();
    flush_watch.target = path("target.bin");
    flush_watch.real = (BOOL(WINAPI*)(HANDLE))patch_import("kernel32.dll", "FlushFileBuffers",
                                                           (void*)&watched_flush);
    ASSERT_NE(flush_watch.real, nullptr);

    write_file(path("target.bin"), KEEP_ME);
    run(compress_button, path("text.bin"), path("target.bin"));
    EXPECT_TRUE(done_shown());
    EXPECT_EQ(flush_watch.calls, 1);
    EXPECT_EQ(flush_watch.flushed_size, (LONGLONG)packed.size()) << "every byte, then the flush";
    EXPECT_EQ(flush_watch.target_then, KEEP_ME) << "the flush comes before the move";
    EXPECT_EQ(read_file(path("target.bin")), packed);

    // A flush or a close that fails (the disk gave up) is a failed write.
    flush_watch.real_close =
        (BOOL(WINAPI*)(HANDLE))patch_import("kernel32.dll", "CloseHandle", (void*)&watched_close);
    ASSERT_NE(flush_watch.real_close, nullptr);
    write_file(path("target.bin"), KEEP_ME);
    write_file(path("text.pak"), packed);
    const std::vector<std::string> before = folder_entries();
    for (bool flush_fails : {true, false}) {
        flush_watch.fail_with = flush_fails ? ERROR_DISK_FULL : 0;
        flush_watch.close_fails_with = flush_fails ? 0 : ERROR_DISK_FULL;
        for (HWND button : {compress_button, expand_button}) {
            SCOPED_TRACE(std::string(flush_fails ? "flush" : "close") + " fails, " +
                         (button == compress_button ? "packing" : "restoring"));
            run(button, path(button == compress_button ? "text.bin" : "text.pak"),
                path("target.bin"));
            EXPECT_TRUE(notice_shown());
            EXPECT_EQ(read_file(path("target.bin")), KEEP_ME);
            EXPECT_EQ(folder_entries(), before);
        }
    }
    patch_import("kernel32.dll", "CloseHandle", (void*)flush_watch.real_close);
    patch_import("kernel32.dll", "FlushFileBuffers", (void*)flush_watch.real);
}

// A small disk of its own (a tmpfs of 256 KiB that the test command maps as
// drive Q: of the Wine prefix): a write of more than that stops half way on
// a real "disk full".
const char FULL_DISK[] = "Q:\\";

bool small_disk_present() {
    ULARGE_INTEGER available, total;
    return GetDiskFreeSpaceExA(FULL_DISK, &available, &total, nullptr) &&
           total.QuadPart <= 1024 * 1024;
}

TEST_F(FileReplacement, DiskFullHalfWayLeavesTheTargetAndNoTemporaryFile) {
    if (!small_disk_present())
        GTEST_SKIP() << "no small disk at Q: (tests/gui/small_disk.sh mounts one as root)";
    for (const std::string& name : names_matching(std::string(FULL_DISK) + "*"))
        DeleteFileA((std::string(FULL_DISK) + name).c_str());
    const Bytes noise = random_bytes(600 * 1024, 9);
    write_file(path("noise.bin"), noise);
    write_file(path("noise.pak"), pack_in_memory(noise));
    write_file(path("abc.txt"), ABC_TEXT);
    const std::string target = std::string(FULL_DISK) + "target.bin";
    write_file(target, KEEP_ME);

    struct Case {
        const char* what;
        HWND button;
        const char* source;
        std::string target;
    } cases[] = {
        {"packing onto a file", compress_button, "noise.bin", target},
        {"restoring onto a file", expand_button, "noise.pak", target},
        {"packing into a new file", compress_button, "noise.bin", "Q:\\new.bin"},
        {"restoring into a new file", expand_button, "noise.pak", "Q:\\new.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(c.button, path(c.source), c.target);
        EXPECT_TRUE(notice_shown());
        EXPECT_EQ(read_file(target), KEEP_ME);
        EXPECT_EQ(names_matching(std::string(FULL_DISK) + "*"), std::vector<std::string>{"target.bin"});
    }
    // What fits is written: the disk itself works.
    run(compress_button, path("abc.txt"), target);
    EXPECT_TRUE(done_shown());
    EXPECT_EQ(read_file(target), ABC_PACKED);
    DeleteFileA(target.c_str());
}

}  // namespace
