#include "app/interface/kit/interface_theme.h"

#include <imgui.h>

namespace brindlepot::app {
namespace {

ImVec4 rgb(int r, int g, int b, int a = 255) { return {r / 255.0F, g / 255.0F, b / 255.0F, a / 255.0F}; }

}  // namespace

void apply_interface_theme(ImGuiStyle& style) {
  ImGui::StyleColorsDark(&style);
  ImVec4* colours = style.Colors;
  colours[ImGuiCol_Text] = rgb(240, 245, 250);
  colours[ImGuiCol_WindowBg] = rgb(8, 14, 25);
  // The toolkit's OpenGL pipeline blends straight alpha: RGBA(20, 31, 45, 220) premultiplied is
  // this colour unmultiplied.
  colours[ImGuiCol_PopupBg] = rgb(23, 36, 52, 220);
  colours[ImGuiCol_ChildBg] = rgb(23, 36, 52, 220);
  colours[ImGuiCol_FrameBg] = rgb(29, 42, 62);
  colours[ImGuiCol_FrameBgHovered] = rgb(38, 55, 79);
  colours[ImGuiCol_Button] = rgb(29, 42, 62);
  colours[ImGuiCol_ButtonHovered] = rgb(38, 55, 79);
  colours[ImGuiCol_TextSelectedBg] = rgb(27, 122, 112);
}

}  // namespace brindlepot::app
