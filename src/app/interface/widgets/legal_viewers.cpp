#include "app/interface/widgets/legal_viewers.h"

#include <string>

#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/paths/legal_acceptance.h"
#include "brindlepot_interface_assets.h"

namespace brindlepot::app {
namespace {

constexpr TextStyle kPageDocumentStyle{12.5f, palette::kTitleText, true, FontFamily::Monospace};
constexpr TextStyle kSettingsDocumentStyle{13, palette::kBodyText};

std::string_view embedded_text(std::string_view name) {
  const auto bytes = assets::find_asset(name);
  if (!bytes) return {};
  return {reinterpret_cast<const char*>(bytes->data()), bytes->size()};
}

// The card claims the column's whole width, whatever its contents take.
class FullWidth {
 public:
  explicit FullWidth(Ui& ui) : ui_(ui) { ui_.begin_column(ui_.available_width()); }
  ~FullWidth() { ui_.end_column(); }
  FullWidth(const FullWidth&) = delete;
  FullWidth& operator=(const FullWidth&) = delete;

 private:
  Ui& ui_;
};

}  // namespace

std::string_view privacy_notice_text() { return embedded_text("privacy-notice.md"); }

std::string_view agreement_text() { return embedded_text("user-agreement.md"); }

void draw_privacy_summary(Ui& ui) {
  FullWidth width(ui);
  ui.styled_text("Privacy notice", strong_text(18, palette::kTitleText));
  ui.styled_text(
      "Velnor sends input and optional plain-text clipboard data directly between computers you pair. The current "
      "app has no cloud relay, advertising, analytics, or telemetry.",
      {kDefaultFontSize, palette::kBodyText});
  ui.space(6);
  ui.push_id("velnor-privacy-notice");
  const bool open = ui.collapsing("Read the complete privacy notice");
  ui.pop_id();
  if (open) draw_privacy_text_box(ui);
}

void draw_privacy_text_box(Ui& ui) {
  ui.begin_scroll_area("velnor-privacy-text", {ui.available_width(), 220});
  draw_privacy_notice_text(ui);
  ui.end_scroll_area();
}

void draw_agreement_viewer(Ui& ui) {
  FullWidth width(ui);
  ui.styled_text("End User License Agreement", strong_text(19, palette::kTitleText));
  ui.styled_text("Agreement version " + std::string(kCurrentEulaVersion), {kDefaultFontSize, palette::kBodyText});
  ui.space(10);
  ui.begin_scroll_area("velnor-eula-text", {ui.available_width(), 310});
  draw_agreement_text(ui);
  ui.end_scroll_area();
}

void draw_privacy_notice_text(Ui& ui) { ui.styled_text(privacy_notice_text(), kPageDocumentStyle); }

void draw_agreement_text(Ui& ui) { ui.styled_text(agreement_text(), kPageDocumentStyle); }

void draw_legal_scroll_box(Ui& ui, std::string_view text, std::string_view title) {
  ui.begin_fitted_scroll_area("about-text " + std::string(title), ui.available_width(), 260);
  draw_legal_text(ui, text);
  ui.end_scroll_area();
}

void draw_legal_text(Ui& ui, std::string_view text) { ui.styled_text(text, kSettingsDocumentStyle); }

}  // namespace brindlepot::app
