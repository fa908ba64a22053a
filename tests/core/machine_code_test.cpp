// The machine hardware code is the checksum of the leaf-0 registers in their
// fixed record order, printed as eight upper-case hexadecimal digits.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/machine_code.h"

namespace {

TEST(MachineCode, WorkedExamples) {
    const uint32_t ebx = 0x756E6547, ecx = 0x6C65746E, edx = 0x49656E69;  // "GenuineIntel"
    char code[9];
    machine_code_from_registers(0x0000000D, ebx, ecx, edx, code);
    EXPECT_STREQ(code, "498DF911");
    machine_code_from_registers(0x00000016, ebx, ecx, edx, code);
    EXPECT_STREQ(code, "4763CEE8");
    // An invented highest leaf whose checksum is below 0x01000000.
    machine_code_from_registers(0x00000084, ebx, ecx, edx, code);
    EXPECT_STREQ(code, "00757283");
}

TEST(MachineCode, ThisMachineGivesEightUpperCaseDigits) {
    char code[16];
    std::memset(code, 'x', sizeof code);
    format_machine_code(code);
    ASSERT_EQ(std::strlen(code), 8u);
    for (int i = 0; i < 8; i++)
        EXPECT_TRUE(std::strchr("0123456789ABCDEF", code[i])) << code;
    char again[9];
    format_machine_code(again);
    EXPECT_STREQ(code, again);
}

}  // namespace
