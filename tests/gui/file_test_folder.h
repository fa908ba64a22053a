#pragma once
// A main window and an empty folder of its own for every window test that
// works on files, and the file helpers those tests share.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/gui/window_fixture.h"

typedef std::vector<uint8_t> Bytes;

// The red line of a failed file command.
constexpr wchar_t FAILURE_NOTICE[] = L"发生错误，文件未被压缩/解压或读写文件出错。";

// "abc", whose packed file is worked::ABC_PACKED, and the contents of a
// target that a failed command must leave as they were.
inline const Bytes ABC_TEXT = {0x61, 0x62, 0x63};
inline const Bytes KEEP_ME = {'k', 'e', 'e', 'p', ' ', 'm', 'e'};

// Bytes from a seeded generator: the same every run.
Bytes random_bytes(size_t size, uint32_t seed);

// The names that FindFirstFileA's `pattern` matches, "." and ".." left
// out, sorted.
std::vector<std::string> names_matching(const std::string& pattern);

// Makes or replaces the file at `path` with `bytes`; fails the test if the
// file cannot be written whole.
void write_file(const std::string& path, const Bytes& bytes);

// The file's bytes, or none if it cannot be opened.
Bytes read_file(const std::string& path);

// What the engine packs `source` into in memory, which the packed file on
// disk must hold byte for byte.
Bytes pack_in_memory(const Bytes& source);

// The folder is %TEMP%\morva-SUITE-TEST\, emptied before the test and
// removed with everything in it after.
class FileTestFolder : public MainWindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const char* name) const { return folder + name; }

    // The names in the folder, sorted, to see that nothing was left behind.
    std::vector<std::string> folder_entries() const;

    // Fills the path fields and clicks the button, as the user would.
    void run(HWND button, const std::string& source, const std::string& target);

    // The window after a command: the failure notice in place of the bar,
    // or the bar full and the notice hidden.
    bool notice_shown() const;
    bool done_shown() const;

    std::string folder;

private:
    void remove_folder();
};
