#pragma once

// The written forms of the settings file's values: the text after "key = " on a key line.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/base/invalid_value.h"
#include "core/base/ip_address.h"

namespace brindlepot::core::toml_write {

// The one rendering failure: a path that is not valid Unicode has no TOML form.
inline constexpr std::string_view kPathNotUnicode = "path contains invalid UTF-8 characters";

std::string unsigned_integer(std::uint64_t value);

// Whole milliseconds, the remainder dropped. A negative duration, which no reader would take
// back, is written as 0.
std::string duration_ms(std::chrono::milliseconds value);
template <typename Rep, typename Period>
std::string duration_ms(std::chrono::duration<Rep, Period> value) {
  return duration_ms(std::chrono::duration_cast<std::chrono::milliseconds>(value));
}

// The fewest digits that read back as the same value, without an exponent, ".0" appended when
// whole: 12.0, -0.0, 0.1, inf, -inf; a NaN as nan, never with a sign. Values whose plain form
// would run past 100 characters (which the TOML reader cannot take back) get an exponent
// instead: 1e300, 5e-324.
std::string f64(double value);

std::string flag(bool value);

// A TOML string in the first of five forms that fits (a control character being a byte below
// 32 other than tab and line feed, or 127):
//  1. "…" with tabs as \t, when there is no control character, line feed, '"' or '\';
//  2. '…' unchanged, when there is no control character, line feed or "'";
//  3. """…""" with tabs as \t, when there is no control character, '\' or run of three '"';
//  4. '''…''' unchanged, when there is no control character or run of three "'";
//  5. an escaped "…", or """…""" when the text holds a line feed.
// The triple-quoted forms open with a line break when the text holds a line feed. Text that is
// not valid UTF-8 (which the TOML reader would refuse, leaving the whole file unreadable) has
// each invalid sequence replaced by U+FFFD.
std::string string(std::string_view text);

// A named choice: its name as a TOML string ("controller").
std::string choice(std::string_view name);

std::string ip_address(const IpAddress& address);

// The path's text as a TOML string, or kPathNotUnicode when the path is not valid Unicode
// (bytes that are not UTF-8 on POSIX, an unpaired surrogate on Windows).
std::expected<std::string, InvalidValue> path(const std::filesystem::path& value);

// The path's UTF-8 text, or kPathNotUnicode.
std::expected<std::string, InvalidValue> path_utf8(const std::filesystem::path& value);

}  // namespace brindlepot::core::toml_write
