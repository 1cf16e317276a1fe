#pragma once

// Behind every page: two soft glows whose strength and balance follow the link and the side the
// pointer is on, then the page's scroll area with the routed content column.
#include <array>
#include <string_view>

#include "app/interface/kit/glow.h"

namespace brindlepot::app {

class Ui;
class WindowFrame;
struct DesktopApp;

inline constexpr float kPageGlowRadius = 324;

struct GlowTargets {
  float intensity = 0;
  float side = 0;
  bool operator==(const GlowTargets&) const = default;
};
// Where the glows head: quiet unless connected with settings and unpaused; then towards the side
// of the computer holding the pointer (1 on the right, 0 on the left).
GlowTargets glow_targets(const DesktopApp& app);

// The two glows for the panel spanning `left` to `right` from `top`, at the current levels.
std::array<Glow, 2> page_glows(const DesktopApp& app, float left, float top, float right);

// Each page keeps its own scroll position.
std::string_view page_scroll_id(const DesktopApp& app);

void draw_page_frame(DesktopApp& app, Ui& ui, WindowFrame& frame);

}  // namespace brindlepot::app
