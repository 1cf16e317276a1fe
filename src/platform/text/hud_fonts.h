#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/text/font.h"

namespace brindlepot::platform {

// The system fonts the HUD falls back on, in the order they are tried.
inline constexpr std::array<std::string_view, 7> HUD_FONT_FALLBACKS = {
    "msyh.ttc", "YuGothR.ttc", "meiryo.ttc", "Nirmala.ttc", "Nirmala.ttf", "segoeui.ttf", "arial.ttf"};

// Where a fallback font is looked for: %WINDIR% (C:\Windows when it is unset, empty or not an
// absolute path), then Fonts, then the name.
std::filesystem::path hud_font_path(std::string_view file_name);

// Reads and parses one fallback font; none when the file cannot be read (silently) or parsed
// (a debug record "dictation font unusable" with its path). No caching: HudFonts keeps each once.
std::unique_ptr<Font> load_system_font(std::string_view file_name);

// The fonts of the HUD: the built-in "Ubuntu Light" (one instance heading the fallback chain, one
// for titles and bodies) and one slot per fallback font, each filled on first need and never
// changed afterwards, so a font found absent stays absent. `process()` is the program's own;
// tests make fresh ones so the order they run in never changes which fonts they see.
class HudFonts {
 public:
  // Parses the built-in font; it is part of the program, so failing to parse it is fatal.
  HudFonts();
  HudFonts(const HudFonts&) = delete;
  HudFonts& operator=(const HudFonts&) = delete;

  // Made on first use, never destroyed.
  static HudFonts& process();

  const Font& builtin() const { return *builtin_; }
  const Font& builtin_outlines() const { return *builtin_outlines_; }
  // The fallback font of HUD_FONT_FALLBACKS[index], loaded the first time it is asked for.
  const Font* fallback(std::size_t index);
  // The first font of the chain (built-in, then the fallbacks in order) that maps `c` to a glyph.
  const Font* font_for_char(char32_t c);

 private:
  struct Slot {
    std::once_flag once;
    std::unique_ptr<Font> font;
  };

  std::unique_ptr<Font> builtin_;
  std::unique_ptr<Font> builtin_outlines_;
  std::array<Slot, HUD_FONT_FALLBACKS.size()> slots_;
};

}  // namespace brindlepot::platform
