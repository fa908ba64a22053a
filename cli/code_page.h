#pragma once
// Texts for the digest and Base64 commands in the bytes the window would
// hold for them. Implemented beside the platform's file functions.
#include <string>

// UTF-8 text converted to code page 936 (GBK). 0 and *cause when the UTF-8
// is malformed or a character has no place in code page 936.
int utf8_to_code_page_936(const std::string& text, std::string* converted, std::string* cause);

// The bytes the window would hold for a text given as an argument: with
// --gbk (`gbk` 1) its code page 936 form; without, on Windows its ANSI code
// page form (arguments arrive as UTF-16 there and are kept as UTF-8), on
// other systems the bytes as they came. 0 and *cause when a character has
// no place in the code page.
int argument_bytes(const std::string& argument, int gbk, std::string* bytes, std::string* cause);
