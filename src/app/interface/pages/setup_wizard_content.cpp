/*
 * Draws the bodies of the Hello, Screens, Test drive and Done steps and holds the side swap they
 * rely on. The banner's layout is computed apart from its painting, from an origin and a width
 * alone. `swap_screen_sides` serves both the button drawn here and the wizard's own detection, so
 * both go through the same guards, stamp and save. What the name field collects stays in the setup
 * form until the first step is left.
 */
#include "app/interface/pages/setup_wizard_content.h"

#include <algorithm>

#include "app/interface/art/pixel_sprite.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/arrangement_picker.h"
#include "app/interface/widgets/interface_elements.h"
#include "app/interface/widgets/status_chips.h"
#include "core/base/unix_time.h"

namespace brindlepot::app {
namespace {

constexpr float kBannerWidth = 543;
constexpr float kBannerHeight = 158;
constexpr float kNameFieldMaxWidth = 420;
constexpr std::string_view kNameLabel = "Name this computer";
constexpr std::string_view kNameFieldId = "##computer-name";
constexpr std::string_view kChangeLaterText = "You can change this later in Settings.";

void paint_sprite(Ui& ui, PixelSprite sprite, Point at, float pixel_scale) {
  const std::vector<FilledRect> pixels = paint_pixel_sprite(at.x, at.y, sprite, pixel_scale, 1);
  ui.paint(pixels);
}

}  // namespace

// Shrinks to fit but never grows beyond full size, and every offset shares the one scale so the
// pictures stay in place on the banner. A width of 600 gives scale 1 and a left margin of 28.5; a
// width of 271.5 gives scale 0.5, a banner of 271.5 × 79 and a pixel scale of 1.
HelloBannerGeometry hello_banner_geometry(Point origin, float available_width) {
  const float s = std::min(available_width / kBannerWidth, 1.0f);
  const float width = kBannerWidth * s;
  const float left = origin.x + (available_width - width) / 2;
  return {.banner = {{left, origin.y}, {left + width, origin.y + kBannerHeight * s}},
          .windows_sprite = {left + 5 * s, origin.y + 27 * s},
          .mac_sprite = {left + 393 * s, origin.y + 27 * s},
          .pixel_scale = 2 * s};
}

void draw_hello_banner(Ui& ui, DesktopApp& app) {
  const float available = ui.available_width();
  // The height must be reserved before the origin is known, so the scale is worked out here too.
  // It has to stay the same formula as in `hello_banner_geometry`, or the banner would not fill
  // the area allocated for it.
  const float s = std::min(available / kBannerWidth, 1.0f);
  const Rect area = ui.allocate("hello-banner", {available, kBannerHeight * s});
  const HelloBannerGeometry banner = hello_banner_geometry(area.min, available);
  paint_sprite(ui, PixelSprite::WindowsComputer, banner.windows_sprite, banner.pixel_scale);
  paint_sprite(ui, PixelSprite::MacComputer, banner.mac_sprite, banner.pixel_scale);
  // Without textures the two still pictures are all that is shown. The film is painted after them,
  // so its patch lies on top, and it names the delay until its next frame itself.
  if (app.textures != nullptr) {
    const FilmPaint film = app.film.paint(*app.textures, ui.time(), banner.banner);
    if (film.patch) ui.paint(*film.patch);
    if (film.repaint_after_s > 0) ui.request_repaint_after(film.repaint_after_s);
  }

  if (!app.settings) {
    ui.space(16);
    ui.styled_text(kNameLabel, {kDefaultFontSize, palette::kTitleText});
    // Any length: the name is checked when the settings are first written.
    ui.text_box(kNameFieldId, app.setup_form.computer_name, kComputerNameHint,
                  std::min(ui.available_width(), kNameFieldMaxWidth));
    draw_refused_character_note(ui, kNameFieldId);
  } else {
    ui.space(12);
    ui.styled_text(kSettingsKeptText, {kDefaultFontSize, palette::kBodyText});
  }
}

void swap_screen_sides(DesktopApp& app) {
  if (app.pause_reason || !app.settings) return;
  // Any arrangement other than `MacLeft` turns into `MacLeft`, so two swaps in a row restore the
  // first of the two sides.
  app.settings->layout = app.settings->layout == core::ScreenArrangement::MacLeft ? core::ScreenArrangement::WindowsLeft
                                                                                  : core::ScreenArrangement::MacLeft;
  // The stamp is set before the save so that the new arrangement is never stored with its old
  // revision.
  app.settings->layout_revision = core::unix_time_ms(*app.clock);
  app.save_settings_and_restart();
}

void draw_crossing_test(Ui& ui, bool crossed, DesktopApp& app) {
  if (crossed) {
    draw_done_item(ui, kCrossedOverText);
  } else if (app.wizard_progress.flipped_sides) {
    ui.styled_text(kSidesFlippedText, {kDefaultFontSize, palette::kAccent});
  }
  ui.begin_group();
  draw_crossing_test_area(ui, app);
  ui.end_group();
}

void draw_crossing_test_area(Ui& ui, DesktopApp& app) {
  const float width = ui.available_width();
  // Measured with the style the button is drawn in, or the centring would be off.
  const float button_width = ui.button_size(kSwapSidesLabel, secondary_button_style()).x;
  // An item of no size opens the row, giving `same_line` something to continue from before the
  // indent.
  ui.allocate("swap-sides-row", {0, 0});
  ui.same_line(0);
  // A row of 400 with a button of 120 is indented by 140; a button wider than the row starts at
  // the left edge instead of at a negative offset.
  ui.space_x(std::max((width - button_width) / 2, 0.0f));
  // `swap_screen_sides` does nothing during a pause, so the button shows that instead of taking a
  // click without effect.
  ui.begin_disabled(app.pause_reason.has_value());
  const bool swap = secondary_button(ui, kSwapSidesLabel);
  ui.end_disabled();
  if (swap) swap_screen_sides(app);
  ui.styled_text(kChangeLaterText, {13, palette::kBodyText});
}

void draw_test_drive_checklist(Ui& ui, std::span<const TestDriveItem> items, int done_count) {
  claim_full_width(ui, "test-drive-checklist");
  // `first` must not be asked for more items than the span holds, hence the smaller of its size
  // and four.
  for (const TestDriveItem& item : items.first(std::min<std::size_t>(items.size(), 4))) {
    draw_test_drive_item(ui, item.done, item.title, item.detail);
  }
  ui.space(10);
  const bool all_done = done_count >= 4;
  // A quarter for each finished row: three give 0.75, and a count above four still stops at a full
  // bar.
  ui.progress_bar("test-drive-progress", std::min(static_cast<float>(done_count) * 0.25f, 1.0f), 10,
                  all_done ? palette::kSuccess : palette::kDeepTeal);
  if (all_done) {
    ui.space(10);
    draw_test_drive_success(ui);
  }
}

void draw_done_extras(Ui& ui, DesktopApp& app) {
  if (!app.settings) return;
  constexpr FrameStyle kCard{18, 18, 18, opaque(palette::kChipFill), 1, opaque(palette::kTileEdge)};
  // 286 in all: a column of 250 with 18 on either side.
  constexpr float kCardWidth = 250 + 2 * 18;

  // Both cards have a "Set up" button.
  ui.push_id("keyboard-extra");
  ui.begin_frame_box("keyboard-extra", kCard);
  const bool keyboard = draw_extra_card_column(ui, draw_keyboard_picture, "Keyboard shortcuts",
                                               "Brightness, volume and more on the F keys.");
  ui.end_frame_box();
  ui.pop_id();
  // The two cards wrap onto a second line when they do not fit side by side.
  ui.same_line();
  // Measured after `same_line`, so this is the room left beside the first card: with 250 left,
  // less than the 286 needed, the second card starts a new line.
  if (ui.available_width() < kCardWidth) ui.new_line();
  ui.push_id("dictation-extra");
  ui.begin_frame_box("dictation-extra", kCard);
  const bool dictation = draw_extra_card_column(ui, draw_dictation_extra_icon, "Dictation",
                                                "Hold a key and talk. Works offline, in 8 languages.");
  ui.end_frame_box();
  ui.pop_id();

  // Clicks are acted on only after both cards have closed their frames and ids, so opening an
  // editor cannot disturb the nesting.
  if (keyboard) {
    app.keyboard_editor.open_with(app.settings->keyboard, app.peer_profile, "PC",
                                  short_peer_label(app.link_status.peer_platform));
  }
  if (dictation) open_dictation_settings(app.dictation_window, app.settings->dictation);
}

}  // namespace brindlepot::app
