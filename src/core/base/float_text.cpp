#include "core/base/float_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace brindlepot::core {

std::string shortest_plain_decimal(double value) {
  // Scientific notation gives the shortest round-trip digits; laying them out by hand keeps
  // large values from growing the exact binary expansion's digits that fixed notation shows.
  std::array<char, 64> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  if (error != std::errc{}) return "0";
  const std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));

  std::string out;
  std::size_t pos = 0;
  if (text[0] == '-') {
    out.push_back('-');
    pos = 1;
  }
  const std::size_t exponent_mark = text.find('e');
  std::string digits;
  for (std::size_t i = pos; i < exponent_mark; ++i) {
    if (text[i] != '.') digits.push_back(text[i]);
  }
  int exponent = 0;
  const std::string_view exponent_text = text.substr(exponent_mark + 1);
  const char* exponent_begin = exponent_text.data() + (exponent_text[0] == '+' ? 1 : 0);
  std::from_chars(exponent_begin, exponent_text.data() + exponent_text.size(), exponent);

  // `digits` holds d.ddd with the decimal point after its first digit, scaled by 10^exponent.
  const long point = 1L + exponent;
  const long count = static_cast<long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

std::string float_display_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string text = shortest_plain_decimal(value);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace brindlepot::core
