/*
 * Eases the shared glow levels, paints two glows and then draws the routed page over them. The
 * easing must come before page_glows, which reads the levels it leaves in the app. Painting must
 * come before the scroll area opens, so that the glows lie behind the content.
 */
#include "app/interface/pages/page_frame.h"

#include <algorithm>
#include <variant>

#include "app/interface/kit/ui.h"
#include "app/interface/pages/agreement_page.h"
#include "app/interface/pages/page_router.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/status_chips.h"

namespace brindlepot::app {
namespace {

constexpr GlowTargets kQuietGlows{kHeroTargetA, kHeroTargetB};

}  // namespace

GlowTargets glow_targets(const DesktopApp& app) {
  // The settings test also guards the read of the layout below.
  if (!app.settings || app.pause_reason || app.link_status.state != net::ConnectionState::Connected) return kQuietGlows;
  const bool windows_left = app.settings->layout == core::ScreenArrangement::WindowsLeft;
  // A transition counts as the side it is heading for, so the glows start to move before the
  // switch is complete.
  switch (app.pointer_state) {
    case core::ControlState::TransitioningToRemote:
    case core::ControlState::Remote:
      return {1, windows_left ? 1.0f : 0.0f};
    case core::ControlState::Local:
    case core::ControlState::TransitioningToLocal:
      return {1, windows_left ? 0.0f : 1.0f};
    default:
      return kQuietGlows;
  }
}

std::array<Glow, 2> page_glows(const DesktopApp& app, float left, float top, float right) {
  const float width = content_column(right - left).width;
  // Positions follow the content column, not the panel: for an 860-point column in a panel from 0
  // to 1000, the centres are at 190.4 and 826.8.
  const float column_left = (left + right) / 2 - width / 2;
  // Maps level 0.22, the quiet target, to 0 and level 1 to 1. At 0 the balance has no effect and
  // both alphas are about 0.33; at 1 with b = 1 the first rises to about 0.45.
  const float strength = std::clamp((app.hero_level_a - 0.22f) / 0.78f, 0.0f, 1.0f);
  const float b = app.hero_level_b;
  return {Glow{{column_left + 0.14f * width, top + 70}, kPageGlowRadius, {84, 232, 182},
               (0.85f + 0.3f * b * strength) * 100 / 255},
          Glow{{column_left + 0.88f * width, top + 260}, kPageGlowRadius, {50, 148, 247},
               (0.85f + 0.3f * (1 - b) * strength) * 100 / 255}};
}

// The tests must select the same pages as PageRouter::show. Home and settings share the last id.
std::string_view page_scroll_id(const DesktopApp& app) {
  if (!app.agreement_accepted) return "velnor-legal";
  if (!app.settings || app.setup_wizard_shown) return "velnor-guide";
  return "brindlepot-dashboard";
}

void draw_page_frame(DesktopApp& app, Ui& ui, WindowFrame& frame) {
  const GlowTargets targets = glow_targets(app);
  ease_hero_levels(app, ui.time(), targets.intensity, targets.side);
  ui.request_repaint_after(kHeroRepaintSeconds);

  const float left = ui.cursor().x;
  const float top = ui.cursor().y;
  const std::array<Glow, 2> glows = page_glows(app, left, top, ui.region_right());
  const std::array<Shape, 2> shapes = {paint_glow(glows[0]), paint_glow(glows[1])};
  ui.paint(shapes);

  ui.begin_scroll_area(page_scroll_id(app), {0, 0});
  draw_routed_column(app, ui, frame);
  ui.end_scroll_area();
}

}  // namespace brindlepot::app
