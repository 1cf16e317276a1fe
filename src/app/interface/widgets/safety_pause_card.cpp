#include "app/interface/widgets/safety_pause_card.h"

#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/interface_elements.h"

namespace brindlepot::app {

void draw_safety_pause_card(Ui& ui, DesktopApp& app) {
  if (!app.pause_reason) return;
  bool resume = false;
  card_frame(ui, "safety-pause-card", [&](Ui& inner) {
    claim_full_width(inner, "safety-pause-width");
    inner.styled_text("Sharing paused for safety", strong_text(kDefaultFontSize, palette::kWarning));
    inner.styled_text(*app.pause_reason, {kDefaultFontSize, palette::kTitleText});
    inner.begin_disabled(app.link_status.state != net::ConnectionState::Connected);
    resume = inner.styled_button("Resume sharing", {{kDefaultFontSize, palette::kTitleText, false}, opaque(palette::kDeepTeal), 0});
    inner.end_disabled();
  });
  if (resume && app.runtime) app.runtime->send(RuntimeCommand::ResumeSharing{});
}

}  // namespace brindlepot::app
