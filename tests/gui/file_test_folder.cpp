/*
 * Gives a test its own temporary folder and reads back from the window how a file command ended.
 * SetUp creates the main window, then derives the folder from the running test's suite and name
 * and makes it afresh; TearDown clears the folder before handing over to the base class. In
 * between, a test writes its input, starts a command through run, and looks at the window, the
 * output bytes or the list of names left behind. The folder string is the state these steps share,
 * so nothing that uses it may run before SetUp has filled it.
 */
#include "tests/gui/file_test_folder.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <random>

#include "compression/packed_file.h"
#include "shell/controls.h"

void write_file(const std::string& path, const Bytes& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    // An empty file needs no write: `written` stays 0 and still equals the size checked below.
    if (!bytes.empty())
        WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
    // Checked only after the handle is closed, because a failing ASSERT returns at once and would
    // leave the file open. It ends this function only, so the calling test goes on.
    ASSERT_EQ(written, bytes.size());
}

Bytes read_file(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    // A file that cannot be opened and an empty file give the same result here, so a test that
    // must tell them apart has to look at the folder's names.
    if (file == INVALID_HANDLE_VALUE)
        return {};
    Bytes bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    if (!bytes.empty())
        ReadFile(file, bytes.data(), (DWORD)bytes.size(), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

Bytes pack_in_memory(const Bytes& source) {
    // The buffer starts at the room packing may need and is then cut to the length pack_buffer
    // returns; the null argument means no progress reports.
    Bytes packed(packed_capacity((uint32_t)source.size()));
    uint32_t length = pack_buffer(source.data(), (uint32_t)source.size(), packed.data(),
                                  (uint32_t)packed.size(), nullptr);
    packed.resize(length);
    return packed;
}

void FileTestFolder::SetUp() {
    MainWindowTest::SetUp();
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The trailing backslash lets path() and the search patterns append a name directly.
    folder = std::string(temp) + "morva-" + test->test_suite_name() + "-" + test->name() + "\\";
    // A run that was cut short can leave its folder behind, and CreateDirectoryA fails on an
    // existing one.
    remove_folder();
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
}

void FileTestFolder::TearDown() {
    remove_folder();
    MainWindowTest::TearDown();
}

Bytes random_bytes(size_t size, uint32_t seed) {
    std::mt19937 generator(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes)
        byte = (uint8_t)generator();
    return bytes;
}

std::vector<std::string> names_matching(const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = entry.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &entry));
    FindClose(search);
    // FindFirstFileA promises no order, so sorting lets tests compare against a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FileTestFolder::folder_entries() const {
    return names_matching(folder + "*");
}

bool FileTestFolder::notice_shown() const {
    return IsWindowVisible(info_label) && !has_visible_style(progress_bar) &&
           wide_text(info_label) == FAILURE_NOTICE;
}

bool FileTestFolder::done_shown() const {
    return !has_visible_style(info_label) && has_visible_style(progress_bar) &&
           SendMessageA(progress_bar, PBM_GETPOS, 0, 0) == 100;
}

void FileTestFolder::run(HWND button, const std::string& source, const std::string& target) {
    SetWindowTextA(source_file_edit, source.c_str());
    SetWindowTextA(target_file_edit, target.c_str());
    click(button);
}

// Read-only entries are made writable first; what is not a file is an
// (empty) folder.
void FileTestFolder::remove_folder() {
    // The names are collected and the search closed before anything is deleted, so the deletions
    // cannot disturb the listing. RemoveDirectoryA takes only empty folders, hence the entries go
    // first.
    for (const std::string& name : folder_entries()) {
        std::string entry = folder + name;
        SetFileAttributesA(entry.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileA(entry.c_str()))
            RemoveDirectoryA(entry.c_str());
    }
    RemoveDirectoryA(folder.c_str());
}
