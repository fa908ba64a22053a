#pragma once
// Texts for the digest and Base64 commands in the bytes a Chinese Windows
// would hold for them (--gbk). Implemented beside the platform's file
// functions.
#include <string>

// UTF-8 text converted to code page 936 (GBK). 0 and *cause when the UTF-8
// is malformed or a character has no place in code page 936.
int utf8_to_code_page_936(const std::string& text, std::string* converted, std::string* cause);

// 1 where arguments arrive in the ANSI code page rather than in UTF-8
// (Windows): there --gbk takes an argument as it is, since on a Chinese
// Windows it is code page 936 already.
int arguments_are_ansi();
