#include "app/interface/keyboard_editor/editor_text.h"

#include <imgui.h>

#include "app/interface/ui.h"

namespace brindlepot::app {
namespace {

// The toolkit's one font scaled for the editor's heading and small text.
constexpr float kHeadingScale = 18.0f / 14.0f;
constexpr float kSmallScale = 12.0f / 14.0f;

void scaled_label(Ui& ui, std::string_view text, float scale) {
  ImGui::SetWindowFontScale(scale);
  ui.label(text);
  ImGui::SetWindowFontScale(1.0f);
}

}  // namespace

void heading(Ui& ui, std::string_view text) { scaled_label(ui, text, kHeadingScale); }

void small_label(Ui& ui, std::string_view text) { scaled_label(ui, text, kSmallScale); }

void coloured_label(Ui& ui, std::string_view text, Rgb colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(colour.r, colour.g, colour.b, 255));
  ui.label(text);
  ImGui::PopStyleColor();
}

}  // namespace brindlepot::app
