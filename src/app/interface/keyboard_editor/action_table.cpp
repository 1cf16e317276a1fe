#include "app/interface/keyboard_editor/action_table.h"

#include <array>

#include "core/base/utf8.h"
#include "platform/hooks/keyboard_actions.h"

namespace brindlepot::app {
namespace {

constexpr std::array<char32_t, kActionCount> kGlyphs = {
    0xE44A, 0xE44C, 0xE45A, 0xE8BE, 0xE5A6, 0xE5A4, 0xE69A, 0xE626, 0xE538,
    0xE058, 0xE06C, 0xE560, 0xE472, 0xE474, 0xE0F8, 0xE1FC, 0xE434, 0xE326,
};

}  // namespace

std::string_view action_name(std::optional<core::KeyboardAction> action) {
  return action ? platform::keyboard_action_label(*action) : kNormalKeyName;
}

char32_t action_glyph(core::KeyboardAction action) {
  return kGlyphs[static_cast<std::size_t>(action) % kActionCount];
}

std::string glyph_text(char32_t code_point) {
  std::string out;
  core::append_utf8(out, code_point);
  return out;
}

core::KeyboardAction action_at(std::size_t index) {
  return static_cast<core::KeyboardAction>(index % kActionCount);
}

}  // namespace brindlepot::app
