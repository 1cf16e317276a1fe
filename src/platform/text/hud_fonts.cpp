/*
 * Supplies the fonts the HUD draws with: a built-in one that must work and system fonts that may
 * be absent. A lookup asks the built-in font first and reads a system font from disk only when all
 * earlier fonts lack the character. Each slot is filled once under its own flag, so concurrent
 * callers wait for a load and then share its result.
 */
#include "platform/text/hud_fonts.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "core/base/environment.h"
#include "core/base/immortal.h"
#include "core/base/log.h"
#include "core/base/path_display.h"
#include "core/base/read_whole_file.h"
#include "velnor_hud_font.h"

namespace brindlepot::platform {
namespace {

constexpr std::string_view kLogTarget = "brindlepot_platform::dictation_hud";
constexpr std::string_view kBuiltinFontAsset = "Ubuntu-L.ttf";

std::unique_ptr<Font> parse_builtin_font() {
  const auto bytes = assets::find_asset(kBuiltinFontAsset);
  if (!bytes) {
    core::log::error(kLogTarget, "the built-in HUD font is missing from the program");
    std::abort();
  }
  // The font reads these bytes in place, so the asset must stay in memory as long as the font
  // does.
  auto font = parse_static_font(*bytes);
  if (!font) {
    core::log::error(kLogTarget, "the built-in HUD font does not parse", {{"error", font.error().message()}});
    std::abort();
  }
  return std::move(*font);
}

}  // namespace

std::filesystem::path hud_font_path(std::string_view file_name) {
  // An empty or relative WINDIR would load fonts from wherever the program happens to run.
  const std::optional<std::filesystem::path> windir = core::environment_path("WINDIR");
  const std::filesystem::path folder = windir && windir->is_absolute() ? *windir : std::filesystem::path("C:\\Windows");
  return folder / "Fonts" / file_name;
}

std::unique_ptr<Font> load_system_font(std::string_view file_name) {
  const std::filesystem::path path = hud_font_path(file_name);
  auto bytes = core::read_whole_file(path);
  if (!bytes) return nullptr;
  auto font = parse_font(std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
  if (!font) {
    core::log::debug(kLogTarget, "dictation font unusable", {{"path", core::path_display(path)}});
    return nullptr;
  }
  return std::move(*font);
}

// Two separate parses give each instance its own FreeType face and mutex, so rasterising with one
// never waits for the other.
HudFonts::HudFonts() : builtin_(parse_builtin_font()), builtin_outlines_(parse_builtin_font()) {}

HudFonts& HudFonts::process() {
  static core::Immortal<HudFonts> fonts;
  return fonts.get();
}

const Font* HudFonts::fallback(std::size_t index) {
  if (index >= slots_.size()) return nullptr;
  Slot& slot = slots_[index];
  // A failed load returns null normally, so the flag is still set and the file is not tried again.
  std::call_once(slot.once, [&] { slot.font = load_system_font(HUD_FONT_FALLBACKS[index]); });
  return slot.font.get();
}

const Font* HudFonts::font_for_char(char32_t c) {
  // Glyph 0 means the font has no mapping for the character.
  if (builtin_->glyph_id(c) != 0) return builtin_.get();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Font* font = fallback(i);
    if (font != nullptr && font->glyph_id(c) != 0) return font;
  }
  return nullptr;
}

}  // namespace brindlepot::platform
