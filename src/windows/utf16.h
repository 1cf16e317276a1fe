#pragma once

#include <string>
#include <string_view>

namespace brindlepot::windows {

// UTF-8 <-> UTF-16 for Win32 calls; invalid input is replaced with U+FFFD, never dropped.
std::wstring to_wide(std::string_view utf8);
std::string to_utf8(std::wstring_view wide);

}  // namespace brindlepot::windows
