#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindlepot::core {

// Why a text is not hexadecimal: an odd number of digits, or the first invalid character.
struct HexError {
  bool odd_length = false;
  unsigned char character = 0;
  std::size_t position = 0;

  // "Odd number of digits" or "Invalid character 'g' at position 3".
  std::string message() const;
  // The same without the character, for texts whose content must not be repeated (key material).
  std::string message_without_character() const;
};

inline constexpr char kHexDigits[] = "0123456789abcdef";

// The value of one hexadecimal digit of either case, or -1.
int hex_digit_value(char c);

// Lower-case digits, two per byte.
std::string to_hex(std::span<const std::uint8_t> bytes);

// Decodes hexadecimal digits of either case. An odd length is reported before any bad character.
std::expected<std::vector<std::uint8_t>, HexError> decode_hex(std::string_view text);

}  // namespace brindlepot::core
