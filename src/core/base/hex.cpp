#include "core/base/hex.h"

#include <fmt/format.h>

namespace brindlepot::core {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t b : bytes) {
    out.push_back(kHexDigits[b >> 4]);
    out.push_back(kHexDigits[b & 0x0F]);
  }
  return out;
}

std::string HexError::message() const {
  if (odd_length) return "Odd number of digits";
  std::string shown;
  if (character == '\'' || character == '\\') {
    shown = fmt::format("'\\{}'", static_cast<char>(character));
  } else if (character >= 0x20 && character < 0x7f) {
    shown = fmt::format("'{}'", static_cast<char>(character));
  } else {
    shown = fmt::format("'\\u{{{:x}}}'", character);
  }
  return fmt::format("Invalid character {} at position {}", shown, position);
}

std::string HexError::message_without_character() const {
  if (odd_length) return "Odd number of digits";
  return fmt::format("Invalid character at position {}", position);
}

std::expected<std::vector<std::uint8_t>, HexError> decode_hex(std::string_view text) {
  if (text.size() % 2 != 0) return std::unexpected(HexError{.odd_length = true});
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hex_digit_value(text[i]);
    if (high < 0) return std::unexpected(HexError{.character = static_cast<unsigned char>(text[i]), .position = i});
    const int low = hex_digit_value(text[i + 1]);
    if (low < 0) {
      return std::unexpected(HexError{.character = static_cast<unsigned char>(text[i + 1]), .position = i + 1});
    }
    bytes.push_back(static_cast<std::uint8_t>((high << 4) | low));
  }
  return bytes;
}

}  // namespace brindlepot::core
