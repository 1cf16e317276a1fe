#pragma once

#include <string>
#include <string_view>

namespace brindlepot::core {

// A text as the developer (debug) forms of our values show it: between double quotes, with
// quotes, backslashes and control characters escaped (\t, \r, \n, \0, \u{1b}), so a stray
// control character in a logged name cannot break the log line. Ill-formed UTF-8 shows as U+FFFD.
std::string debug_quoted(std::string_view text);

}  // namespace brindlepot::core
