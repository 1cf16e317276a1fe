/*
 * Builds the stack of cards from the app's current state. The update status is first mapped to
 * text, and a status without text draws no card. The other cards depend on the pause reason, the
 * permission list and the stored notice. Each gap is added together with its card, so an absent
 * card leaves no hole in the page.
 */
#include "app/interface/pages/home_notice_cards.h"

#include <algorithm>

#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/connection_card.h"
#include "app/interface/widgets/connection_status.h"
#include "app/interface/widgets/interface_elements.h"
#include "app/interface/widgets/safety_pause_card.h"
#include "app/support/update_service.h"

namespace brindlepot::app {
namespace {

constexpr float kCardGap = 12;

}  // namespace

// Of the states that give a card, Available alone carries an action, so the install button is gone
// once downloading or installing has begun.
std::optional<UpdateCardText> update_card_text(const UpdateStatus& status) {
  switch (status.state) {
    case UpdateStatus::State::Available: {
      // The manifest may be absent, in which case version and notes are empty strings; the card
      // then leaves out its details line.
      const std::string version = status.manifest ? status.manifest->version : std::string();
      const std::string notes = status.manifest ? status.manifest->notes : std::string();
      return UpdateCardText{"Velnor " + version + " is ready", notes, kInstallAndRestart};
    }
    case UpdateStatus::State::Downloading:
      return UpdateCardText{"Downloading the update\u2026", std::to_string(status.percent) + "%", std::nullopt};
    case UpdateStatus::State::Installing:
      return UpdateCardText{"Installing the update\u2026", {}, std::nullopt};
    default:
      return std::nullopt;
  }
}

void draw_update_card(Ui& ui, const UpdateCardText& text, const UpdateStatus& status, const UpdateService& updater) {
  // The click is kept in this flag and acted on after card_frame returns, so install() doesn't run
  // in the middle of the card's layout.
  bool install = false;
  card_frame(ui, "update-card", [&](Ui& inner) {
    claim_full_width(inner, "update-card-width");
    inner.styled_text(glyph::kArrowCircleUp, {20, palette::kAccent, false});
    inner.same_line();
    inner.styled_text(text.title, strong_text(kDefaultFontSize, palette::kTitleText));
    if (!text.details.empty()) inner.styled_text(text.details, {13, palette::kBodyText});
    if (status.state == UpdateStatus::State::Downloading) {
      // A percent of 45 fills 0.45 of the bar; anything above 100 is held at 1.
      inner.progress_bar("update-progress", std::min(static_cast<float>(status.percent) / 100.0f, 1.0f), 0,
                         palette::kDeepTeal);
    }
    if (text.action) {
      inner.styled_text(kUpdateBothComputers, {13, palette::kBodyText});
      install = primary_button(inner, *text.action);
    }
  });
  if (install) updater.install();
}

void draw_notice_card(Ui& ui, std::optional<std::string>& notice) {
  if (!notice) return;
  // The button may clear the notice while its text is still being laid out.
  const std::string text = *notice;
  ui.begin_frame_box("notice-card", {12, 12, 10, opaque(palette::kNoticeFill)});
  // The text column gives up 38 points for the button. In a row narrower than that its width is 0,
  // not negative.
  ui.begin_column(std::max(ui.available_width() - kNoticeDismissRoom, 0.0f));
  ui.styled_text(text, {kDefaultFontSize, palette::kTitleText});
  ui.end_column();
  ui.same_line(0);
  // The button's width is estimated as its label plus the horizontal item spacing on both sides.
  const float button = ui.text_size(kNoticeDismissLabel, kDefaultFontSize).x + 2 * ui.item_spacing().x;
  // Pushes the button to the right edge: with the edge at 400, the cursor at 350 and a 26-point
  // button, the gap is 24. If the button doesn't fit, no gap is added.
  ui.space_x(std::max(ui.region_right() - ui.cursor().x - button, 0.0f));
  notice_dismiss_button(ui, notice);
  ui.end_frame_box();
}

void home_notice_cards(DesktopApp& app, Ui& ui) {
  // One snapshot serves both the text and the progress bar, so they agree within the frame.
  const UpdateStatus status = app.updater.status();
  if (const std::optional<UpdateCardText> text = update_card_text(status)) {
    draw_update_card(ui, *text, status, app.updater);
    ui.space(kCardGap);
  }
  if (app.pause_reason) {
    draw_safety_pause_card(ui, app);
    ui.space(kCardGap);
  }
  // One denied entry is enough, and several still give a single card. Entries in other states
  // don't count.
  const bool denied = std::ranges::any_of(app.permissions, [](const platform::PermissionStatus& entry) {
    return entry.state == platform::PermissionState::Denied;
  });
  if (denied) {
    draw_input_access_permission_card(ui, app);
    ui.space(kCardGap);
  }
  if (app.notice) {
    draw_notice_card(ui, app.notice);
    ui.space(kCardGap);
  }
}

}  // namespace brindlepot::app
