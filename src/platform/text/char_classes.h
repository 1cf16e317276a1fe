#pragma once

#include <string>
#include <string_view>
#include <vector>

// The character classes the HUD's text engine decides by.
namespace brindlepot::platform {

// Unicode White_Space.
bool is_hud_whitespace(char32_t c);
// Punctuation, symbols, spaces and joiners: they take the font of the run before them.
bool is_neutral_char(char32_t c);
// Hebrew, Arabic and their neighbours and presentation forms.
bool is_right_to_left_char(char32_t c);
// Ideographs, kana, CJK punctuation and full-width forms: lines may break between them.
bool is_cjk_char(char32_t c);
// Whitespace and closing punctuation that must stay with the character before it.
bool may_not_start_line(char32_t c);

// The text as characters; each ill-formed UTF-8 stretch becomes U+FFFD.
std::u32string decode_hud_text(std::string_view text);
std::string encode_hud_text(std::u32string_view text);

}  // namespace brindlepot::platform
