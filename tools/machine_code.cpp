#include "tools/machine_code.h"

#include <cstdio>

#include "common/bytes.h"
#include "common/checksum.h"

#if defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
#include <cpuid.h>
#define MORVA_HAVE_CPUID 1
#elif defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
#include <intrin.h>
#define MORVA_HAVE_CPUID 1
#endif

void machine_code_from_registers(uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx,
                                 char* buffer) {
    // Word order EBX, ECX, EDX: the register order, not the order in which
    // they spell the vendor string (EBX, EDX, ECX). Codes already handed
    // out depend on it.
    uint8_t record[16];
    store_le32(record, eax ^ ebx ^ ecx ^ edx);
    store_le32(record + 4, ebx);
    store_le32(record + 8, ecx);
    store_le32(record + 12, edx);
    std::snprintf(buffer, 9, "%08X", (unsigned)checksum32(record, sizeof record));
}

void format_machine_code(char* buffer) {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0;
#if defined(MORVA_HAVE_CPUID) && defined(__GNUC__)
    // Every i686 and x86-64 processor has CPUID, and leaf 0 always exists.
    __cpuid(0, eax, ebx, ecx, edx);
#elif defined(MORVA_HAVE_CPUID)
    int registers[4];
    __cpuid(registers, 0);
    eax = (uint32_t)registers[0];
    ebx = (uint32_t)registers[1];
    ecx = (uint32_t)registers[2];
    edx = (uint32_t)registers[3];
#endif
    // Without CPUID (a build for another processor) all four words stay 0.
    machine_code_from_registers(eax, ebx, ecx, edx, buffer);
}
