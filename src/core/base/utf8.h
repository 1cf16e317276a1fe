#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brindlepot::core {

// One step of UTF-8 decoding. `length` is the number of bytes consumed (at least 1 for a
// non-empty input); `valid` is false for an ill-formed sequence, in which case `length` covers
// its maximal subpart, the stretch that one U+FFFD replaces.
struct Utf8Step {
  char32_t code_point = 0;
  std::size_t length = 0;
  bool valid = false;
};

// Decodes the character at the start of `bytes` (which must not be empty).
Utf8Step decode_utf8_step(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text, each ill-formed stretch replaced by U+FFFD (maximal subparts, so the
// result matches what other UTF-8 decoders show for the same bytes).
std::string utf8_lossy(std::string_view bytes);
// `text` cut to at most `limit` characters, with "…" in place of the rest; for error texts that
// quote outside input and must not grow with it.
std::string cut_utf8_chars(std::string_view text, std::size_t limit);
// How much of a value from outside (a file, the peer) an error text or a log line quotes, so a
// failure's text stays small however large the value.
inline constexpr std::size_t kQuotedTextChars = 200;
// The first `limit` characters of `text` (all of it when shorter), with nothing added.
std::string_view first_utf8_chars(std::string_view text, std::size_t limit);
// The longest start of `text` of at most `limit` bytes that ends on a character boundary, for
// fields whose limit is counted in bytes. An ill-formed stretch counts as one character.
std::string_view cut_utf8_bytes(std::string_view text, std::size_t limit);
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

void append_utf8(std::string& out, char32_t code_point);

// Unicode's White_Space property.
bool is_unicode_white_space(char32_t c);

// `text` without leading and trailing Unicode white space. Ill-formed bytes are not white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace brindlepot::core
