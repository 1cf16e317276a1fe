/*
 * Draws the hello banner, the test-drive checklist and the done extras in a scripted window and
 * checks what they record and what their buttons open. A drawing test wraps the draw call in a
 * lambda that captures its data by reference, so a value changed in the test body reaches the
 * widgets with the next frame(). Widgets are then looked up by label in what that frame recorded.
 * The banner geometry is also checked as plain numbers, with no window.
 */
#include "app/interface/pages/setup_wizard_content.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

// The centre of the `index`th "Set up" button.
Point set_up_button(const test::UiHarness& harness, std::size_t index) {
  // The "Set up" buttons share one label, so they are told apart by counting from 0 in recorded
  // order. An index past the last one fails the test without stopping it and yields the origin.
  std::size_t seen = 0;
  for (const WidgetRecord& widget : harness.widgets()) {
    if (widget.kind != WidgetKind::Button || widget.label != "Set up") continue;
    if (seen++ == index)
      return {(widget.rect.min.x + widget.rect.max.x) / 2, (widget.rect.min.y + widget.rect.max.y) / 2};
  }
  ADD_FAILURE() << "no \"Set up\" button " << index;
  return {};
}

TEST(HelloBanner, ScalesDownWithTheWidthAndStaysCentredAbove543Points) {
  // 271.5 is half of 543, so the height is half of 158 and the pixel scale half of 2. The origin
  // {10, 20} must be carried into the sprite positions.
  const HelloBannerGeometry half = hello_banner_geometry({10, 20}, 271.5f);
  EXPECT_FLOAT_EQ(half.banner.width(), 271.5f);
  EXPECT_FLOAT_EQ(half.banner.height(), 79);
  EXPECT_FLOAT_EQ(half.pixel_scale, 1);
  EXPECT_FLOAT_EQ(half.mac_sprite.x - half.windows_sprite.x, 194);
  EXPECT_EQ(half.windows_sprite, (Point{10 + 2.5f, 20 + 13.5f}));

  // Past 543 points the banner stops growing: (743 - 543) / 2 leaves 100 on each side, so it spans
  // 100 to 643.
  const HelloBannerGeometry wide = hello_banner_geometry({0, 0}, 743);
  EXPECT_EQ(wide.banner, (Rect{{100, 0}, {643, 158}}));
  EXPECT_FLOAT_EQ(wide.pixel_scale, 2);
}

TEST(HelloBanner, DrawsTheBannerAtTheColumnWidthAndTheNameFieldUntilSettingsExist) {
  DesktopApp app;
  app.setup_form.computer_name = "Desk PC";
  auto harness = test::column_harness(271.5f, [&](Ui& ui) { draw_hello_banner(ui, app); });
  harness.frame();
  const Rect banner = harness.find("w", "hello-banner").rect;
  EXPECT_FLOAT_EQ(banner.width(), 271.5f);
  EXPECT_FLOAT_EQ(banner.height(), 79);
  EXPECT_EQ(harness.find("w", "##computer-name").value, "Desk PC");
  EXPECT_TRUE(harness.has("w", "Name this computer"));
  EXPECT_FALSE(harness.has("w", kSettingsKeptText));

  // Once settings exist the name is no longer editable here, and the kept-settings text takes the
  // field's place.
  app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  harness.frame();
  EXPECT_FALSE(harness.has("w", "##computer-name"));
  EXPECT_TRUE(harness.has("w", kSettingsKeptText));
}

TEST(TestDriveChecklist, StopsAtFourRowsAndFillsTheBarByTheDoneCount) {
  const TestDriveItem items[] = {{"a", "", true}, {"b", "", false}, {"c", "", true}, {"d", "", false}, {"e", "", true}};
  // The count is passed apart from the rows: 2 of the 4 rows shown gives 0.5. Raising it to 4
  // later brings the praise although the rows' own flags stay as they were.
  int done = 2;
  auto harness = test::column_harness(500, [&](Ui& ui) { draw_test_drive_checklist(ui, items, done); });
  harness.frame();
  EXPECT_TRUE(harness.has("w", "d"));
  EXPECT_FALSE(harness.has("w", "e"));
  EXPECT_EQ(harness.find("w", "test-drive-progress").value, std::to_string(0.5f));
  EXPECT_FLOAT_EQ(harness.find("w", "test-drive-progress").rect.height(), 10);
  // The bar keeps to its column (in a card it would otherwise stretch the card past the page).
  EXPECT_FLOAT_EQ(harness.find("w", "test-drive-progress").rect.width(), 500);
  EXPECT_FALSE(harness.has("w", "Nice driving!"));
  done = 4;
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Nice driving!"));
}

TEST(DoneExtras, OpenTheEditorNamingTheOtherComputerByItsPlatform) {
  const struct {
    std::optional<core::Platform> platform;
    std::string_view name;
  } cases[] = {
      {std::nullopt, "other computer"},
      {core::Platform::Macos, "Mac"},
      {core::Platform::Windows, "PC"},
      {core::Platform::Mock, "PC"},
  };
  for (const auto& c : cases) {
    DesktopApp app;
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    // A peer whose platform is not known yet still needs a label, and any known platform but macOS
    // is called a PC, the mock one included.
    app.link_status.peer_platform = c.platform;
    auto harness = test::column_harness(700, [&](Ui& ui) { draw_done_extras(ui, app); });
    harness.frame();
    harness.click_at(set_up_button(harness, 0));
    EXPECT_TRUE(app.keyboard_editor.open);
    EXPECT_EQ(app.keyboard_editor.this_label, "PC");
    EXPECT_EQ(app.keyboard_editor.other_label, c.name);
    EXPECT_FALSE(app.dictation_window.open);
  }
}

TEST(DoneExtras, OpenTheDictationWindowOnTheCurrentChoice) {
  DesktopApp app;
  app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  // Accurate is chosen before the window opens, so finding it in the edited copy shows that the
  // window starts from the stored settings.
  app.settings->dictation.model = core::DictationQuality::Accurate;
  auto harness = test::column_harness(700, [&](Ui& ui) { draw_done_extras(ui, app); });
  harness.frame();
  harness.click_at(set_up_button(harness, 1));
  EXPECT_TRUE(app.dictation_window.open);
  EXPECT_EQ(app.dictation_window.edited.model, core::DictationQuality::Accurate);
  EXPECT_FALSE(app.keyboard_editor.open);
}

}  // namespace
}  // namespace brindlepot::app
