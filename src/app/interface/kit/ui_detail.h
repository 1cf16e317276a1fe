#pragma once

// Toolkit helpers shared by the files that define `Ui`'s members; nothing else includes this.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "app/interface/kit/interface_fonts.h"
#include "app/interface/kit/paint.h"
#include "app/interface/kit/paint_adapter.h"
#include "core/base/hex.h"

namespace brindlepot::app::ui_detail {

inline std::string text(std::string_view view) { return std::string(view); }

inline Rect last_item_rect() {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  return {{min.x, min.y}, {max.x, max.y}};
}

inline ImVec4 straight(Rgb colour) { return {colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, 1.0f}; }

inline ImVec4 straight(PremultipliedRgba colour) { return ImGui::ColorConvertU32ToFloat4(toolkit_colour(colour)); }

inline std::string hex_text(PremultipliedRgba colour) {
  const std::uint8_t channels[] = {colour.r, colour.g, colour.b, colour.a};
  return "#" + core::to_hex(channels);
}

// The font and colour of one styled widget for as long as it lives.
class StyledText {
 public:
  StyledText(const InterfaceFonts* fonts, const TextStyle& style) {
    if (fonts != nullptr) {
      ImGui::PushFont(fonts->font(style.family, style.size, style.strong));
    } else {
      scaled_ = true;
      ImGui::SetWindowFontScale(style.size / ImGui::GetFont()->FontSize);
    }
    ImGui::PushStyleColor(ImGuiCol_Text, straight(style.colour));
  }
  ~StyledText() {
    ImGui::PopStyleColor();
    if (scaled_) {
      ImGui::SetWindowFontScale(1.0f);
    } else {
      ImGui::PopFont();
    }
  }
  StyledText(const StyledText&) = delete;
  StyledText& operator=(const StyledText&) = delete;

 private:
  bool scaled_ = false;
};

// Makes the widget drawn while it lives a stop of the Tab key. The toolkit stops only at fields;
// on any other widget a Tab stop only takes the keyboard focus (it is not pressed).
class TabStop {
 public:
  TabStop() { ImGui::PushItemFlag(ImGuiItemFlags_Inputable, true); }
  ~TabStop() { ImGui::PopItemFlag(); }
  TabStop(const TabStop&) = delete;
  TabStop& operator=(const TabStop&) = delete;
};

inline bool key_pressed(ImGuiKey key) {
  return ImGui::IsKeyPressed(ImGui::GetIO().KeyMap[key], false);
}

inline bool enter_pressed() {
  return key_pressed(ImGuiKey_Enter) || key_pressed(ImGuiKey_KeyPadEnter);
}

}  // namespace brindlepot::app::ui_detail
