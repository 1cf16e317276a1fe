#include "app/interface/kit/interface_theme.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>

namespace brindlepot::app {
namespace {

bool same(const ImVec4& a, const ImVec4& b) {
  return std::abs(a.x - b.x) < 1e-3f && std::abs(a.y - b.y) < 1e-3f && std::abs(a.z - b.z) < 1e-3f &&
         std::abs(a.w - b.w) < 1e-3f;
}

testing::AssertionResult is_rgba(const ImVec4& colour, int r, int g, int b, int a) {
  if (same(colour, {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f})) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "(" << colour.x * 255 << ", " << colour.y * 255 << ", " << colour.z * 255
                                     << ", " << colour.w * 255 << ")";
}

// Every colour the toolkit would draw comes from the interface's palette: none of the toolkit's own
// dark colours (its blue title bars, headers, check marks, …) is left, bar the fully transparent ones.
TEST(InterfaceTheme, LeavesNoneOfTheToolkitsOwnColours) {
  ImGuiStyle defaults;
  ImGui::StyleColorsDark(&defaults);
  ImGuiStyle themed;
  apply_interface_theme(themed);
  for (int slot = 0; slot < ImGuiCol_COUNT; ++slot) {
    if (defaults.Colors[slot].w == 0) continue;
    EXPECT_FALSE(same(themed.Colors[slot], defaults.Colors[slot])) << ImGui::GetStyleColorName(slot);
  }
}

// The page is drawn on the panel colour by the main window itself; scroll areas are see-through so
// the glows behind the page show; floating windows and pop-ups take the translucent window colour.
TEST(InterfaceTheme, PutsEachSurfaceOnItsSlot) {
  ImGuiStyle themed;
  apply_interface_theme(themed);
  EXPECT_TRUE(is_rgba(themed.Colors[ImGuiCol_WindowBg], 23, 36, 52, 220));
  EXPECT_TRUE(is_rgba(themed.Colors[ImGuiCol_PopupBg], 23, 36, 52, 220));
  EXPECT_EQ(themed.Colors[ImGuiCol_ChildBg].w, 0);
  EXPECT_TRUE(is_rgba(themed.Colors[ImGuiCol_FrameBg], 29, 42, 62, 255));
  EXPECT_TRUE(is_rgba(themed.Colors[ImGuiCol_Button], 29, 42, 62, 255));
  EXPECT_TRUE(is_rgba(themed.Colors[ImGuiCol_ButtonHovered], 38, 55, 79, 255));
  EXPECT_TRUE(is_rgba(themed.Colors[ImGuiCol_TextSelectedBg], 27, 122, 112, 255));
  EXPECT_TRUE(is_rgba(themed.Colors[ImGuiCol_CheckMark], 80, 210, 190, 255));
  EXPECT_TRUE(is_rgba(themed.Colors[ImGuiCol_Text], 240, 245, 250, 255));
  // A modal dialog darkens the page behind it rather than greying it.
  const ImVec4 dim = themed.Colors[ImGuiCol_ModalWindowDimBg];
  EXPECT_TRUE(is_rgba({dim.x, dim.y, dim.z, 1}, 8, 14, 25, 255));
  EXPECT_GT(dim.w, 0.4f);
}

}  // namespace
}  // namespace brindlepot::app
