/*
 * Finds an imported function by name in the running executable's own import tables and overwrites
 * the slot its calls go through. Only the main module is patched; calls made from inside other
 * DLLs keep their targets. Passing the returned address back as the replacement undoes the change.
 */
#include "tests/gui/import_patch.h"

#include <cstring>

void* patch_import(const char* dll, const char* function, void* replacement) {
    BYTE* base = (BYTE*)GetModuleHandleA(nullptr);
    IMAGE_NT_HEADERS* headers = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    void* original = nullptr;
    // The descriptor list ends with an entry whose Name is zero.
    for (IMAGE_IMPORT_DESCRIPTOR* entry = (IMAGE_IMPORT_DESCRIPTOR*)(base + directory.VirtualAddress);
         entry->Name; entry++) {
        // DLL names compare without regard to case, function names exactly.
        if (lstrcmpiA((const char*)(base + entry->Name), dll) != 0)
            continue;
        // The loader overwrites FirstThunk with addresses, so names come from OriginalFirstThunk;
        // both advance together.
        IMAGE_THUNK_DATA* names = (IMAGE_THUNK_DATA*)(base + entry->OriginalFirstThunk);
        IMAGE_THUNK_DATA* slots = (IMAGE_THUNK_DATA*)(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; names++, slots++) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            IMAGE_IMPORT_BY_NAME* by_name = (IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData);
            if (std::strcmp((const char*)by_name->Name, function) != 0)
                continue;
            DWORD old_protection = 0;
            // The slot may lie in read-only memory.
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE,
                           &old_protection);
            original = (void*)slots->u1.Function;
            slots->u1.Function = (ULONG_PTR)replacement;
            VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, old_protection,
                           &old_protection);
        }
    }
    return original;
}
