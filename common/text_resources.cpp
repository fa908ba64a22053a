#include "common/text_resources.h"

#include <windows.h>

uint32_t load_text(uint32_t id, char* buffer) {
    // The string table lives in the program's own image, the module that
    // created the process.
    int length = LoadStringA(GetModuleHandleA(nullptr), id, buffer, (int)TEXT_BUFFER_SIZE);
    return length > 0 ? (uint32_t)length : 0;
}
