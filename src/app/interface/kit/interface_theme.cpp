#include "app/interface/kit/interface_theme.h"

#include <imgui.h>

#include "app/interface/kit/interface_palette.h"

namespace brindlepot::app {
namespace {

ImVec4 rgb(Rgb colour, int alpha = 255) {
  return {colour.r / 255.0F, colour.g / 255.0F, colour.b / 255.0F, static_cast<float>(alpha) / 255.0F};
}

const ImVec4 kClear{0, 0, 0, 0};

}  // namespace

void apply_interface_theme(ImGuiStyle& style) {
  using namespace palette;
  ImGui::StyleColorsDark(&style);
  ImVec4* colours = style.Colors;
  colours[ImGuiCol_Text] = rgb(kTitleText);
  // Hints in empty fields: the muted text, fainter still.
  colours[ImGuiCol_TextDisabled] = rgb(kBodyText, 160);
  // The floating windows and pop-ups. The toolkit's OpenGL pipeline blends straight alpha:
  // RGBA(20, 31, 45, 220) premultiplied is this colour unmultiplied.
  colours[ImGuiCol_WindowBg] = rgb(kFloatingWindowFill, 220);
  colours[ImGuiCol_PopupBg] = rgb(kFloatingWindowFill, 220);
  // Scroll areas have no fill of their own: the page's glows and cards show through.
  colours[ImGuiCol_ChildBg] = kClear;
  colours[ImGuiCol_Border] = rgb(kTileEdge);
  colours[ImGuiCol_BorderShadow] = kClear;
  colours[ImGuiCol_FrameBg] = rgb(kDarkButtonFill);
  colours[ImGuiCol_FrameBgHovered] = rgb(kHoveredFill);
  colours[ImGuiCol_FrameBgActive] = rgb(kHoveredFill);
  colours[ImGuiCol_TitleBg] = rgb(kChipFill);
  colours[ImGuiCol_TitleBgActive] = rgb(kDarkButtonFill);
  colours[ImGuiCol_TitleBgCollapsed] = rgb(kChipFill);
  colours[ImGuiCol_MenuBarBg] = rgb(kChipFill);
  colours[ImGuiCol_ScrollbarBg] = rgb(kTileFill, 135);
  colours[ImGuiCol_ScrollbarGrab] = rgb(kTileEdge);
  colours[ImGuiCol_ScrollbarGrabHovered] = rgb(kUpcomingStep);
  colours[ImGuiCol_ScrollbarGrabActive] = rgb(kBodyText);
  colours[ImGuiCol_CheckMark] = rgb(kAccent);
  colours[ImGuiCol_SliderGrab] = rgb(kAccent);
  colours[ImGuiCol_SliderGrabActive] = rgb(kDeepTeal);
  colours[ImGuiCol_Button] = rgb(kDarkButtonFill);
  colours[ImGuiCol_ButtonHovered] = rgb(kHoveredFill);
  colours[ImGuiCol_ButtonActive] = rgb(kDeepTeal);
  colours[ImGuiCol_Header] = rgb(kDarkButtonFill);
  colours[ImGuiCol_HeaderHovered] = rgb(kHoveredFill);
  colours[ImGuiCol_HeaderActive] = rgb(kDeepTeal);
  colours[ImGuiCol_Separator] = rgb(kTileEdge);
  colours[ImGuiCol_SeparatorHovered] = rgb(kDeepTeal);
  colours[ImGuiCol_SeparatorActive] = rgb(kAccent);
  colours[ImGuiCol_ResizeGrip] = rgb(kAccent, 50);
  colours[ImGuiCol_ResizeGripHovered] = rgb(kAccent, 170);
  colours[ImGuiCol_ResizeGripActive] = rgb(kAccent, 240);
  colours[ImGuiCol_Tab] = rgb(kChipFill);
  colours[ImGuiCol_TabHovered] = rgb(kHoveredFill);
  colours[ImGuiCol_TabActive] = rgb(kDarkButtonFill);
  colours[ImGuiCol_TabUnfocused] = rgb(kChipFill);
  colours[ImGuiCol_TabUnfocusedActive] = rgb(kDarkButtonFill);
  colours[ImGuiCol_PlotLines] = rgb(kBodyText);
  colours[ImGuiCol_PlotLinesHovered] = rgb(kAccent);
  colours[ImGuiCol_PlotHistogram] = rgb(kDeepTeal);
  colours[ImGuiCol_PlotHistogramHovered] = rgb(kAccent);
  colours[ImGuiCol_TableHeaderBg] = rgb(kChipFill);
  colours[ImGuiCol_TableBorderStrong] = rgb(kTileEdge);
  colours[ImGuiCol_TableBorderLight] = rgb(kDarkButtonFill);
  colours[ImGuiCol_TableRowBg] = kClear;
  colours[ImGuiCol_TableRowBgAlt] = rgb(kTitleText, 15);
  colours[ImGuiCol_TextSelectedBg] = rgb(kDeepTeal);
  colours[ImGuiCol_DragDropTarget] = rgb(kAccent, 230);
  // The keyboard focus ring.
  colours[ImGuiCol_NavHighlight] = rgb(kAccent);
  colours[ImGuiCol_NavWindowingHighlight] = rgb(kTitleText, 180);
  colours[ImGuiCol_NavWindowingDimBg] = rgb(kPanelFill, 128);
  // A dialog that needs an answer darkens the page behind it.
  colours[ImGuiCol_ModalWindowDimBg] = rgb(kPanelFill, 150);
}

}  // namespace brindlepot::app
