#pragma once
#include <cstdint>

// The machine hardware code: checksum32 of a 16-byte record built from what
// CPUID leaf 0 returns, as eight upper-case hexadecimal digits. `buffer`
// holds at least 9 characters.
void format_machine_code(char* buffer);

// The same code for the given leaf-0 registers; format_machine_code calls
// it with the processor's own.
void machine_code_from_registers(uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx,
                                 char* buffer);
