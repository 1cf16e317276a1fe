#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The JSON text primitives shared by the wire writer and the log: both must produce the same
// bytes for the same value.
namespace brindlepot::core {

// A JSON string: quote and backslash escaped, \b \t \n \f \r by name, every other byte below
// 0x20 as \u00xx (lower-case hex). Everything else, DEL and raw UTF-8 included, is copied as is,
// except that each ill-formed UTF-8 stretch becomes U+FFFD, so the output is always valid JSON.
void append_json_string(std::string& out, std::string_view text);

// Decimal digits, no sign, no leading zeros.
void append_json_u64(std::string& out, std::uint64_t value);

// The shortest digits that read back to the same double, laid out in plain notation for
// magnitudes from 1e-5 up to (not including) 1e16 and in scientific notation outside:
// "0.0", "-0.0", "1.0", "0.1", "0.00001", "1e-6", "1000000000000000.0", "1e16", "1.5e-7".
// NaN and the infinities are written as null.
void append_json_f64(std::string& out, double value);

}  // namespace brindlepot::core
