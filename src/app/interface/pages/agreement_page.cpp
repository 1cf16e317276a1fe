/*
 * Lays out the agreement page from top to bottom and turns a click on the accept button into a
 * stored acceptance. The check box writes app.agreement_ticked before the acceptance row reads it,
 * so a tick enables the button in the same frame. The hero's levels live in the app and move by
 * elapsed time, not by frame count.
 */
#include "app/interface/pages/agreement_page.h"

#include <algorithm>
#include <cmath>

#include "app/interface/art/status_illustration.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/kit/window_shell.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/interface_elements.h"
#include "app/interface/widgets/legal_viewers.h"
#include "app/paths/legal_acceptance.h"

namespace brindlepot::app {

// A frame 0.033 s after the last closes about 18% of the gap; from 0.18 s on the share is 1. A
// negative dt counts as 0.
float hero_step(double dt) {
  const double k = std::min(std::max(dt, 0.0), 0.25) / kHeroSettleSeconds;
  return static_cast<float>(std::clamp(k, 0.0, 1.0));
}

void ease_hero_levels(DesktopApp& app, double now, float target_a, float target_b) {
  // Without a previous time dt is 0, so the first call moves nothing. The same holds for a second
  // call with an unchanged `now`.
  const double dt = app.hero_clock ? now - *app.hero_clock : 0.0;
  app.hero_clock = now;
  const float k = hero_step(dt);
  // lerp lands exactly on the target at k = 1, so a frame after a stall settles the levels.
  app.hero_level_a = std::lerp(app.hero_level_a, target_a, k);
  app.hero_level_b = std::lerp(app.hero_level_b, target_b, k);
}

void draw_agreement_hero(Ui& ui, DesktopApp& app) {
  ease_hero_levels(app, ui.time(), kHeroTargetA, kHeroTargetB);
  // The easing advances by being drawn, so each frame has to ask for the next one.
  ui.request_repaint_after(kHeroRepaintSeconds);

  hero_emblem(ui, {app.brand_icon_texture, app.neon_textures}, 54, app.hero_level_a, app.hero_level_b);
  ui.space(8);
  ui.begin_group();
  ui.styled_text(kAgreementHeading, {30, palette::kTitleText});
  ui.styled_text(kAgreementSubheading, {16, palette::kBodyText});
  ui.end_group();
}

void draw_acceptance_row(Ui& ui, DesktopApp& app, WindowFrame& frame) {
  ui.begin_disabled(!app.agreement_ticked);
  const bool accept = ui.styled_button(
      kAcceptButton,
      {strong_text(kDefaultFontSize, palette::kTitleText, false), opaque(palette::kDeepTeal), 9, 0, {}, {190, 42}});
  ui.end_disabled();
  // The tick is tested again here, so recording doesn't rest on the disabled state of the button
  // alone.
  if (accept && app.agreement_ticked) {
    const auto folder = app.config_folder();
    // A missing folder is turned into the same result type as a failed save, so both end in the
    // error branch below.
    auto recorded = folder ? LegalAcceptance::record_now_in(*folder, *app.clock)
                           : std::expected<LegalAcceptance, AppError>(std::unexpected(folder.error()));
    if (recorded) {
      app.agreement_error.reset();
      app.agreement_accepted = true;
      // Without settings nothing is left pending, since the router goes on to the setup wizard.
      app.start_pending = app.settings.has_value();
    } else {
      app.agreement_error = std::string(kAcceptanceErrorPrefix) + recorded.error().message();
    }
  }
  ui.same_line();
  if (secondary_button(ui, kExitButton)) {
    app.quitting = true;
    frame.send(ViewportCommand::close());
  }
}

void AgreementPage::show(DesktopApp& app, Ui& ui, WindowFrame& frame) const {
  ui.space(8);
  card_frame(ui, "agreement-hero", [&app](Ui& inner) { draw_agreement_hero(inner, app); });
  ui.space(20);
  card_frame(ui, "agreement-eula", [](Ui& inner) { draw_agreement_viewer(inner); });
  ui.space(12);
  card_frame(ui, "agreement-privacy", [](Ui& inner) { draw_privacy_summary(inner); });
  ui.space(16);
  ui.checkbox(kAgreementCheckbox, app.agreement_ticked);
  // The row that sets this error is drawn further down, so a failed save shows its message from
  // the next frame on.
  if (app.agreement_error) {
    ui.space(6);
    ui.styled_text(*app.agreement_error, {kDefaultFontSize, palette::kError});
  }
  ui.space(12);
  draw_acceptance_row(ui, app, frame);
  ui.space(20);
}

}  // namespace brindlepot::app
