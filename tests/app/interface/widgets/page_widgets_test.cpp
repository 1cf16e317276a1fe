/*
 * Tests the parts shared by the app's pages: the status badge, the header with its switch, the row
 * of overview chips and the footer links. Each test sets fields on a DesktopApp, draws one part in
 * a test window and reads the recorded widgets. Clicks are judged by the state they leave behind,
 * such as the open settings section, the wizard flags or the saved preferences file. The harness
 * callbacks hold references, so later changes to the app show in the next frame.
 */
#include "app/interface/widgets/page_widgets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/interface/state/desktop_app.h"
#include "app/paths/config_folder.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {


// Labels are matched whole, so the icon character and the two spaces before the word belong to the
// constant.
constexpr std::string_view kSettingsButton = "\uE272  Settings";
constexpr std::string_view kHomeButton = "\uE2C2  Home";

// Returns the chip texts in drawing order, without the "chip:" prefix, so tests can compare the
// row as one list.
std::vector<std::string> chip_texts(const test::UiHarness& harness) {
  std::vector<std::string> texts;
  for (const WidgetRecord& widget : harness.widgets()) {
    // A chip records its pill and then the pointer over it, both under its id.
    if (widget.label.starts_with("chip:") && widget.kind == WidgetKind::Area) {
      const std::string text = widget.label.substr(5);
      // Only neighbouring repeats are dropped. Two chips with the same text side by side would
      // therefore count as one.
      if (texts.empty() || texts.back() != text) texts.push_back(text);
    }
  }
  return texts;
}

// A pause hides the runtime status completely: all four states give the same text and picture,
// even Error.
TEST(StatusBadge, ShowsEachStateAndPausedWhateverTheRuntime) {
  const struct {
    bool paused;
    RuntimeStatus status;
    std::string_view text;
    IllustrationKind picture;
  } cases[] = {
      {false, RuntimeStatus::Stopped, "OFF", IllustrationKind::Off},
      {false, RuntimeStatus::Starting, "STARTING", IllustrationKind::Starting},
      {false, RuntimeStatus::Running, "ON", IllustrationKind::SharingOn},
      {false, RuntimeStatus::Error, "ATTENTION", IllustrationKind::NeedsAttention},
      {true, RuntimeStatus::Stopped, "PAUSED", IllustrationKind::NeedsAttention},
      {true, RuntimeStatus::Starting, "PAUSED", IllustrationKind::NeedsAttention},
      {true, RuntimeStatus::Running, "PAUSED", IllustrationKind::NeedsAttention},
      {true, RuntimeStatus::Error, "PAUSED", IllustrationKind::NeedsAttention},
  };
  for (const auto& c : cases) {
    const BadgeLook look = badge_look(c.paused, c.status);
    EXPECT_EQ(look.text, c.text);
    EXPECT_EQ(look.picture, c.picture) << c.text;
    // The special lettering belongs to "ON" alone, so a paused badge over a running runtime must
    // not have it.
    EXPECT_EQ(look.on_lettering, c.text == "ON");
  }

  DesktopApp app;
  app.runtime_status = RuntimeStatus::Running;
  // It is the presence of a reason that makes the app paused; its text does not appear in the
  // badge.
  app.pause_reason = "The screen is locked.";
  auto harness = test::column_harness(600, [&](Ui& ui) { status_badge(app, ui); });
  harness.frame();
  EXPECT_TRUE(harness.has("w", "PAUSED"));
  EXPECT_FALSE(harness.has("w", "ON"));
  app.pause_reason.reset();
  harness.frame();
  // "ON" is drawn as a picture 12 points high and not as text, but is still recorded under that
  // label.
  EXPECT_EQ(harness.find("w", "ON").kind, WidgetKind::Image);
  EXPECT_FLOAT_EQ(harness.find("w", "ON").rect.height(), 12);
}

TEST(PageHeader, IsCompactBelow560Points) {
  EXPECT_TRUE(header_is_compact(559));
  EXPECT_FALSE(header_is_compact(560));
  // Measures the drawn header on both sides of the limit: the wordmark is 20 points high at 559
  // and 24 at 560, while the emblem stays 40 wide in both.
  for (const auto& [width, wordmark] : {std::pair{559.0f, 20.0f}, std::pair{560.0f, 24.0f}}) {
    DesktopApp app;
    app.wordmark_texture = {5, 300, 100};
    auto harness = test::column_harness(width, [&](Ui& ui) { page_header(app, ui, std::nullopt); });
    harness.frame();
    EXPECT_FLOAT_EQ(harness.find("w", "Velnor").rect.height(), wordmark) << width;
    EXPECT_FLOAT_EQ(harness.find("w", "hero-emblem").rect.width(), 40);
  }
}

// The label is captured by reference: empty, the header offers the switch; set, as on the wizard,
// it shows the label instead.
TEST(HeaderSwitch, SwitchesBetweenHomeAndSettingsAndIsAbsentOnTheWizard) {
  DesktopApp app;
  std::optional<std::string_view> label;
  auto harness = test::column_harness(800, [&](Ui& ui) { page_header(app, ui, label); });
  harness.frame();
  harness.click("w", kSettingsButton);
  // Sections count from 0, so 0 is a real, open section. Being on the home page is expressed by
  // kNoSettingsSection.
  EXPECT_EQ(app.settings_section, 0);
  harness.frame();
  EXPECT_TRUE(harness.has("w", kHomeButton));
  harness.click("w", kHomeButton);
  EXPECT_EQ(app.settings_section, kNoSettingsSection);

  label = "setup";
  harness.frame();
  EXPECT_FALSE(harness.has("w", kSettingsButton));
  EXPECT_FALSE(harness.has("w", kHomeButton));
  EXPECT_TRUE(harness.has("w", "setup"));
  EXPECT_FALSE(harness.has("w", "OFF")) << "the wizard's header keeps its right side empty, badge and all";
}

TEST(OverviewRow, NamesTheConnectedComputerAndItsRoundTrip) {
  // Shows the fallbacks one by one. Without a name the platform is used, without a platform "Mac",
  // and a name wins over a known platform. A round trip of 0 is still printed, while an empty one
  // leaves out the dot and the figure.
  const struct {
    std::optional<std::string> name;
    std::optional<core::Platform> platform;
    std::optional<std::uint64_t> round_trip;
    std::string chip;
  } cases[] = {
      {std::nullopt, std::nullopt, std::nullopt, "Connected to Mac"},
      {std::nullopt, core::Platform::Macos, std::nullopt, "Connected to Mac"},
      {std::nullopt, core::Platform::Windows, std::nullopt, "Connected to Windows PC"},
      {std::nullopt, std::nullopt, 0, "Connected to Mac \u00B7 0 ms"},
      {"Studio", core::Platform::Windows, 12, "Connected to Studio \u00B7 12 ms"},
  };
  for (const auto& c : cases) {
    DesktopApp app;
    // The app has no settings here, so neither the clipboard chip nor the dictate chip can appear
    // between the two expected ones.
    app.link_status.state = net::ConnectionState::Connected;
    app.link_status.peer_device_name = c.name;
    app.link_status.peer_platform = c.platform;
    app.link_status.round_trip_ms = c.round_trip;
    bool open = false;
    auto harness = test::column_harness(900, [&](Ui& ui) { draw_overview_row(ui, app, open); });
    harness.frame();
    EXPECT_EQ(chip_texts(harness), (std::vector<std::string>{c.chip, "Keyboard shortcuts"}));
  }
}

TEST(OverviewRow, ShowsClipboardAndTheLowestDictateSlot) {
  DesktopApp app;
  app.settings = core::Config::create("Desk", core::Role::Controller, core::ScreenArrangement::MacLeft);
  app.settings->clipboard.enabled = false;
  // Slots count from 0 and the keys from F1, so index 9 is F10 and index 11 is F12. With both set,
  // the lower one must be named.
  app.settings->keyboard.slots[9].action = core::KeyboardAction::Dictate;
  app.settings->keyboard.slots[11].action = core::KeyboardAction::Dictate;
  bool open = false;
  auto harness = test::column_harness(900, [&](Ui& ui) { draw_overview_row(ui, app, open); });
  harness.frame();
  EXPECT_EQ(chip_texts(harness),
            (std::vector<std::string>{"Clipboard not shared", "Hold F10 to dictate", "Keyboard shortcuts"}));
  app.settings->clipboard.enabled = true;
  // With F10 cleared the search has to go on and find F12; the slots between them hold no dictate
  // action.
  app.settings->keyboard.slots[9].action.reset();
  harness.frame();
  EXPECT_EQ(chip_texts(harness),
            (std::vector<std::string>{"Clipboard shared", "Hold F12 to dictate", "Keyboard shortcuts"}));
}

TEST(OverviewRow, WithoutSettingsOrConnectionOnlyTheShortcutsChipShowsAndOpensTheSection) {
  DesktopApp app;
  bool open = false;
  int opened = 0;
  auto harness = test::column_harness(900, [&](Ui& ui) {
    draw_overview_row(ui, app, open);
    // Counts the frames on which the row reports a click, since the flag itself is gone again a
    // frame later.
    if (open) ++opened;
  });
  harness.frame();
  EXPECT_EQ(chip_texts(harness), (std::vector<std::string>{"Keyboard shortcuts"}));
  harness.click("w", "Keyboard shortcuts");
  EXPECT_EQ(opened, 1);
  harness.frame();
  // The row writes the flag on each draw, false included, so a caller must act on it in the same
  // frame.
  EXPECT_FALSE(open) << "true only on the frame of the click";
  EXPECT_EQ(opened, 1);
  harness.hover(harness.find("w", "Keyboard shortcuts").rect.min);
  // The pointer rests on the corner of the chip for further frames before the tooltip is looked
  // for, in a window of its own.
  harness.frame(2);
  EXPECT_TRUE(harness.has("tooltip", "Open Keyboard shortcuts in Settings"));
}

// Starts from an app whose setup is finished, with wizard progress and an open settings section,
// so that everything a rerun has to reset differs from its reset value.
class FooterLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sends the preferences file to the temporary folder. The callback reads folder_ through this,
    // and folder_ is declared first, so it outlives app_.
    app_.config_folder = [this]() -> std::expected<std::filesystem::path, AppError> { return folder_.path(); };
    app_.settings = core::Config::create("Desk", core::Role::Controller, core::ScreenArrangement::MacLeft);
    app_.preferences = {.setup_complete = true, .setup_step = 4, .tray_explained = true};
    app_.wizard_progress.entered_forward = true;
    app_.wizard_progress.flipped_sides = true;
    app_.wizard_progress.entered_at = app_.clock->now();
    app_.settings_section = 3;
  }

  test::TempDir folder_;
  DesktopApp app_;
};

TEST_F(FooterLinksTest, RunSetupAgainChangesOnlyTheStateAndThePreferencesFile) {
  // A copy taken before the click, so that the comparison afterwards covers every setting and not
  // a chosen few.
  const core::Config settings_before = *app_.settings;
  auto harness = test::column_harness(600, [&](Ui& ui) { draw_footer_links(ui, app_); });
  harness.frame();
  harness.click("w", "Run setup again");
  // Only the two setup fields go back; tray_explained keeps its value, so that explanation is not
  // asked for again.
  EXPECT_EQ(app_.preferences, (DesktopPreferences{.setup_complete = false, .setup_step = 0, .tray_explained = true}));
  EXPECT_EQ(app_.wizard_progress.entered_at, std::nullopt);
  EXPECT_FALSE(app_.wizard_progress.entered_forward);
  EXPECT_FALSE(app_.wizard_progress.flipped_sides);
  EXPECT_TRUE(app_.setup_wizard_shown);
  EXPECT_EQ(app_.settings_section, kNoSettingsSection);
  EXPECT_EQ(app_.notice, std::nullopt);
  // Running setup again must not start the runtime.
  EXPECT_FALSE(app_.runtime.has_value());
  EXPECT_EQ(*app_.settings, settings_before);
  // Reads the file back from disk, which proves that the change was saved and not just held in
  // memory.
  EXPECT_EQ(DesktopPreferences::load_from_dir(folder_.path(), true), app_.preferences);
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) files.push_back(entry.path().filename().string());
  // The folder was empty before, so a single name shows that the settings were not written along
  // with the preferences and that no extra file was left behind.
  EXPECT_EQ(files, (std::vector<std::string>{std::string(kDesktopPreferencesFileName)}));
}

// Saving comes second to the change itself: when no folder can be found, the wizard opens all the
// same and the notice gives the error's own text after a fixed beginning.
TEST_F(FooterLinksTest, AFailedSaveKeepsTheChangeAndSaysSo) {
  // Replaces the working folder callback from SetUp before anything is drawn, so the save made by
  // the click is the one that fails.
  app_.config_folder = []() -> std::expected<std::filesystem::path, AppError> {
    return std::unexpected(AppError("could not determine a per-user configuration directory"));
  };
  auto harness = test::column_harness(600, [&](Ui& ui) { draw_footer_links(ui, app_); });
  harness.frame();
  harness.click("w", "Run setup again");
  EXPECT_TRUE(app_.setup_wizard_shown);
  EXPECT_EQ(app_.notice,
            "Your setup progress could not be saved: could not determine a per-user configuration directory");
}

TEST_F(FooterLinksTest, SendFeedbackOpensItsSection) {
  auto harness = test::column_harness(600, [&](Ui& ui) { draw_footer_links(ui, app_); });
  harness.frame();
  harness.click("w", "Send feedback");
  // SetUp left section 3 open, so 7 can only come from the click. The index depends on the order
  // of the settings sections.
  EXPECT_EQ(app_.settings_section, 7);
  EXPECT_FALSE(app_.setup_wizard_shown);
}

}  // namespace
}  // namespace brindlepot::app
