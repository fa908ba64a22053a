// The entry point on Windows: the arguments as the system gives them, in
// UTF-16 (linked with -municode), each turned into UTF-8 so that a name
// outside the ANSI code page (Japanese, emoji, accented letters on a
// Chinese system) survives; the platform functions turn it back into UTF-16
// for the wide file API.
#include <windows.h>

#include <string>
#include <vector>

#include "cli/program_entry.h"

namespace {

std::string utf8_of(const wchar_t* text) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return std::string();
    std::string utf8(length, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], length, nullptr, nullptr);
    utf8.resize(length - 1);
    return utf8;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments(argc);
    std::vector<char*> pointers(argc + 1, nullptr);
    for (int i = 0; i < argc; i++) {
        arguments[i] = utf8_of(argv[i]);
        pointers[i] = &arguments[i][0];
    }
    return run_morva_pack(argc, pointers.data());
}
