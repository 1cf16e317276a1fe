#include "core/base/json_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

#include "core/base/hex.h"
#include "core/base/short_escape.h"
#include "core/base/utf8.h"

namespace brindlepot::core {

namespace {

// Bytes that a JSON string cannot hold as they are.
constexpr bool needs_escape(unsigned char byte) {
  return byte < 0x20 || byte == '"' || byte == '\\';
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80) {
      const Utf8Step step = decode_utf8_step(text.substr(i));
      if (step.valid) {
        i += step.length - 1;
        continue;
      }
      // Ill-formed UTF-8 would make the whole frame unreadable for the peer, whose reader
      // requires valid UTF-8, and end the session; it travels as U+FFFD instead.
      out.append(text.data() + run_start, i - run_start);
      out += "\xEF\xBF\xBD";
      i += step.length - 1;
      run_start = i + 1;
      continue;
    }
    if (!needs_escape(byte)) continue;
    out.append(text.data() + run_start, i - run_start);
    run_start = i + 1;
    if (const auto escape = short_escape(text[i])) {
      out += *escape;
    } else {
      const char escape_u[6] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
      out.append(escape_u, sizeof escape_u);
    }
  }
  out.append(text.data() + run_start, text.size() - run_start);
  out += '"';
}

void append_json_u64(std::string& out, std::uint64_t value) {
  char buffer[20];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void append_json_f64(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0.0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }

  // The shortest round-trip digits come from to_chars in scientific form, "d.ddde±XX"; the
  // layout around them is ours.
  char scientific[32];
  const auto converted =
      std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value), std::chars_format::scientific);
  const char* cursor = scientific;
  char digits[20];
  int digit_count = 0;
  while (cursor < converted.ptr && *cursor != 'e') {
    if (*cursor != '.') digits[digit_count++] = *cursor;
    ++cursor;
  }
  ++cursor;  // 'e'
  const bool negative_exponent = cursor < converted.ptr && *cursor == '-';
  if (cursor < converted.ptr && (*cursor == '-' || *cursor == '+')) ++cursor;
  int exponent = 0;
  std::from_chars(cursor, converted.ptr, exponent);
  if (negative_exponent) exponent = -exponent;
  while (digit_count > 1 && digits[digit_count - 1] == '0') --digit_count;

  // p: the power of ten with 10^(p-1) <= magnitude < 10^p.
  const int power = exponent + 1;
  char text[48];
  char* end = text;
  if (value < 0) *end++ = '-';
  if (power >= 1 && power <= 16) {
    if (digit_count <= power) {
      // A whole number: its digits, zeros up to the decimal point, ".0".
      std::memcpy(end, digits, static_cast<std::size_t>(digit_count));
      end += digit_count;
      std::memset(end, '0', static_cast<std::size_t>(power - digit_count));
      end += power - digit_count;
      *end++ = '.';
      *end++ = '0';
    } else {
      std::memcpy(end, digits, static_cast<std::size_t>(power));
      end += power;
      *end++ = '.';
      std::memcpy(end, digits + power, static_cast<std::size_t>(digit_count - power));
      end += digit_count - power;
    }
  } else if (power >= -4 && power <= 0) {
    *end++ = '0';
    *end++ = '.';
    std::memset(end, '0', static_cast<std::size_t>(-power));
    end += -power;
    std::memcpy(end, digits, static_cast<std::size_t>(digit_count));
    end += digit_count;
  } else {
    *end++ = digits[0];
    if (digit_count > 1) {
      *end++ = '.';
      std::memcpy(end, digits + 1, static_cast<std::size_t>(digit_count - 1));
      end += digit_count - 1;
    }
    *end++ = 'e';
    end = std::to_chars(end, text + sizeof text, power - 1).ptr;
  }
  out.append(text, end);
}

}  // namespace brindlepot::core
