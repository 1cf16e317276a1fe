#include "platform/text/char_classes.h"

#include "core/base/utf8.h"

namespace brindlepot::platform {
namespace {

bool in(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// ASCII punctuation and symbols, space excluded: ! to /, : to @, [ to `, { to ~.
bool is_ascii_punctuation(char32_t c) {
  return in(c, 0x21, 0x2F) || in(c, 0x3A, 0x40) || in(c, 0x5B, 0x60) || in(c, 0x7B, 0x7E);
}

}  // namespace

bool is_hud_whitespace(char32_t c) {
  return in(c, 0x09, 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || in(c, 0x2000, 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_neutral_char(char32_t c) {
  return is_hud_whitespace(c) || is_ascii_punctuation(c) || c == 0x20 || in(c, 0x2000, 0x206F);
}

bool is_right_to_left_char(char32_t c) {
  return in(c, 0x0590, 0x08FF) || in(c, 0xFB1D, 0xFDFF) || in(c, 0xFE70, 0xFEFF);
}

bool is_cjk_char(char32_t c) {
  return in(c, 0x3000, 0x30FF) || in(c, 0x3400, 0x4DBF) || in(c, 0x4E00, 0x9FFF) || in(c, 0xF900, 0xFAFF) ||
         in(c, 0xFF00, 0xFFEF);
}

bool may_not_start_line(char32_t c) {
  switch (c) {
    case 0x3001: case 0x3002: case 0x300D: case 0x300F:  // 、 。 」 』
    case 0x30FC:                                          // ー
    case 0xFF01: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F:
    case 0x0964: case 0x0965:                             // । ॥
    case 0x060C: case 0x061F:                             // ، ؟
      return true;
    default:
      return is_hud_whitespace(c) || is_ascii_punctuation(c);
  }
}

std::u32string decode_hud_text(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const core::Utf8Step step = core::decode_utf8_step(text);
    out.push_back(step.valid ? step.code_point : U'\uFFFD');
    text.remove_prefix(step.length);
  }
  return out;
}

std::string encode_hud_text(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char32_t c : text) core::append_utf8(out, c);
  return out;
}

}  // namespace brindlepot::platform
