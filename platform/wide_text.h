// UTF-8 and Windows' UTF-16 ("wide") text, for the Windows build's calls that take wide
// strings (file names, the module's path). Invalid sequences become U+FFFD.
#pragma once

#include <string>

std::wstring wideFromUtf8(const std::string& text);
std::string utf8FromWide(const std::wstring& text);
