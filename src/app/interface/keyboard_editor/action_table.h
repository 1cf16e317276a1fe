#pragma once

// The editor's names and glyphs of the shortcut actions, in KeyboardAction order: shared by the
// palette, the keys' tooltips, the selected key's line and the live test.
#include <optional>
#include <string>
#include <string_view>

#include "core/input/keyboard_action.h"

namespace brindlepot::app {

inline constexpr std::size_t kActionCount = 18;
inline constexpr std::string_view kNormalKeyName = "Normal key";

// "Volume up", …; "Normal key" for a slot without an action.
std::string_view action_name(std::optional<core::KeyboardAction> action);
// The icon font's code point of the action's glyph.
char32_t action_glyph(core::KeyboardAction action);
// The glyph as UTF-8 text.
std::string glyph_text(char32_t code_point);
core::KeyboardAction action_at(std::size_t index);

}  // namespace brindlepot::app
