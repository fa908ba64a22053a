#pragma once
// Swaps one function that the test program imports from a system DLL for a
// stand-in, by rewriting the program's import address table: the window
// code linked into it then calls the stand-in. For calls whose failure or
// timing no real file system here can show.
#include <windows.h>

// Points every import of `function` from `dll` at `replacement`; returns
// the address it held (the real function), or null when it was not found.
void* patch_import(const char* dll, const char* function, void* replacement);
