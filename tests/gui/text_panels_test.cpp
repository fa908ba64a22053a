// The MD5 and Base64 buttons read their input field as ANSI bytes and show
// the digest, the encoding in the order the checkbox selects, the decoded
// text or message 123, and the machine code field shows this processor's
// code.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "shell/controls.h"
#include "tests/gui/window_fixture.h"
#include "tools/machine_code.h"

namespace {

using TextPanels = MainWindowTest;

const wchar_t too_long_message[] = L"输入的字符串过长";

std::string letters(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; i++)
        text += (char)('a' + i % 26);
    return text;
}

std::string md5_shown_for(const std::wstring& input) {
    SetWindowTextW(md5_input_edit, input.c_str());
    click(md5_button);
    return ansi_text(md5_output_edit);
}

TEST_F(TextPanels, Md5OfTheFieldsAnsiBytes) {
    ASSERT_EQ(GetACP(), 936u);
    EXPECT_EQ(md5_shown_for(L""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_shown_for(L"abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Its code-page-936 bytes: 4D 4F 52 56 41 20 D6 FA CA D6 20 BB FA ...
    EXPECT_EQ(md5_shown_for(L"MORVA 助手 机器硬件编码"), "a13707cddf1f8d2c09abfce718f25c2a");
    // A text of 260 characters is read as its first 259.
    SetWindowTextA(md5_input_edit, letters(260).c_str());
    click(md5_button);
    EXPECT_EQ(ansi_text(md5_output_edit), "3fbf5043d55c4e00b1c9e7e90e2eec38");
}

// Sets the input, the checkbox state (by clicking it, as the user would)
// and clicks encode or decode; returns the output field's text.
std::wstring base64_shown_for(const std::string& input, bool standard, HWND button) {
    bool checked = SendMessageA(standard_checkbox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    if (checked != standard)
        click(standard_checkbox);
    SetWindowTextA(b64_input_edit, input.c_str());
    SetWindowTextA(b64_output_edit, "stale");
    click(button);
    return wide_text(b64_output_edit);
}

TEST_F(TextPanels, EncodeInTheOrderOfTheCheckbox) {
    const std::string chinese = "\xB1\xE0\xC2\xEB";  // "编码" in code page 936
    struct Case { std::string input; bool standard; std::wstring shown; };
    const Case cases[] = {
        {"", false, L""},
        {"", true, L""},
        {"abcd", false, L"hJ2YkB=="},
        {"abcd", true, L"YWJjZA=="},
        {chinese, false, L"xCuwrD=="},
        {chinese, true, L"seDC6w=="},
    };
    // Fresh window: the box starts unchecked, so the first encoding uses
    // the low-bits-first order without any click on the box.
    for (const Case& c : cases)
        EXPECT_EQ(base64_shown_for(c.input, c.standard, encode_button), c.shown)
            << c.input << (c.standard ? " standard" : " low first");
}

TEST_F(TextPanels, ResultsLongerThan258CharactersGiveMessage123) {
    for (bool standard : {false, true}) {
        std::wstring longest = base64_shown_for(std::string(192, 'x'), standard, encode_button);
        EXPECT_EQ(longest.size(), 256u);
        EXPECT_EQ(longest.substr(0, 4), standard ? L"eHh4" : L"4hHe");
        EXPECT_EQ(base64_shown_for(std::string(193, 'x'), standard, encode_button),
                  too_long_message);
    }
    // 97 double-byte characters are 194 bytes.
    std::string chinese;
    for (int i = 0; i < 97; i++)
        chinese += "\xB1\xE0";
    EXPECT_EQ(base64_shown_for(chinese, true, encode_button), too_long_message);
}

TEST_F(TextPanels, DecodeShowsTheBytesUpToTheFirstZero) {
    struct Case { std::string input; std::wstring shown; };
    const Case cases[] = {
        {"YWJj", L"abc"},
        {"QUE=QUE=", L"AAAAA"},
        {"QUE,", L"AA"},
        {"YQBi", L"a"},  // 61 00 62
        {"AAAA", L""},
        {"seDC6w==", L"编码"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base64_shown_for(c.input, true, decode_button), c.shown) << c.input;

    // The longest text that decodes, 256 characters, gives 192 bytes
    // (41 04 10 over and over) and so never the message.
    std::wstring repeated;
    for (int i = 0; i < 64; i++)
        repeated += L"A\x04\x10";
    EXPECT_EQ(base64_shown_for(std::string(256, 'Q'), true, decode_button), repeated);
}

TEST_F(TextPanels, DecodeOfNoWholeGroupsEmptiesTheOutput) {
    // 260 characters are read as 259, which is no multiple of 4.
    for (size_t length : {0u, 5u, 260u})
        EXPECT_EQ(base64_shown_for(std::string(length, 'Q'), true, decode_button), L"")
            << length << " characters";
}

TEST_F(TextPanels, MachineCodeFieldShowsThisProcessorsCode) {
    // The field is the fourteenth control: it is not kept in a handle.
    HWND field = child_controls(window).at(13);
    char expected[9] = {};
    format_machine_code(expected);
    EXPECT_EQ(ansi_text(field), expected);
    EXPECT_EQ(ansi_text(field).size(), 8u);
}

}  // namespace
