#include "app/interface/widgets/arrangement_picker.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <filesystem>
#include <utility>

#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "support/fake_clock.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {


TEST(PickerGeometry, FollowsTheAvailableWidth) {
  const struct {
    float available;
    bool cat;
    PickerGeometry geometry;
  } cases[] = {
      {500, true, {500, 236, 205, 2}},
      {300, true, {300, 236, 105, 1}},
      {430, false, {430, 164, 170, 2}},
      {429, false, {429, 164, 169.5f, 1}},
      {2000, false, {760, 164, 280, 2}},
  };
  for (const auto& c : cases) EXPECT_EQ(picker_geometry(c.available, c.cat), c.geometry) << c.available;
}

TEST(PickerSlots, PlaceThisComputerByLayoutAndHighlightTheInputSource) {
  using core::Role;
  using core::ScreenArrangement;
  const struct {
    ScreenArrangement layout;
    Role role;
    std::size_t windows_slot, highlighted;
  } cases[] = {
      {ScreenArrangement::MacLeft, Role::Controller, 1, 1},
      {ScreenArrangement::WindowsLeft, Role::Controller, 0, 0},
      {ScreenArrangement::MacLeft, Role::Receiver, 1, 0},
      {ScreenArrangement::WindowsLeft, Role::Receiver, 0, 1},
  };
  for (const auto& c : cases) {
    const auto slots = picker_slots(core::Config::create("Desk", c.role, c.layout), "Mac");
    EXPECT_EQ(slots.windows_slot, c.windows_slot);
    EXPECT_EQ(slots.highlighted_slot, c.highlighted);
    EXPECT_EQ(slots.labels[c.windows_slot], "Windows PC (this one)");
    EXPECT_EQ(slots.labels[1 - c.windows_slot], "Mac");
  }
  const auto none = picker_slots(std::nullopt, "Windows PC");
  EXPECT_EQ(none.windows_slot, 0u);
  EXPECT_EQ(none.highlighted_slot, 1u);
  EXPECT_EQ(none.labels[1], "Windows PC");
}

TEST(OtherComputerLabel, IsMacUnlessTheOtherReportsWindows) {
  EXPECT_EQ(other_computer_label(std::nullopt), "Mac");
  EXPECT_EQ(other_computer_label(core::Platform::Macos), "Mac");
  EXPECT_EQ(other_computer_label(core::Platform::Windows), "Windows PC");
  EXPECT_EQ(other_computer_label(core::Platform::Mock), "Windows PC");
  EXPECT_EQ(short_peer_label(std::nullopt), "other computer");
  EXPECT_EQ(short_peer_label(core::Platform::Macos), "Mac");
  EXPECT_EQ(short_peer_label(core::Platform::Windows), "PC");
  EXPECT_EQ(short_peer_label(core::Platform::Mock), "PC");
}

// A picker 500 points wide with this computer's mouse and keyboard in use, its Mac on the left.
class PickerTest : public ::testing::Test {
 protected:
  PickerTest() {
    app_.settings = core::Config::create("Desk", core::Role::Controller, core::ScreenArrangement::MacLeft);
    app_.config_folder = [this]() -> std::expected<std::filesystem::path, AppError> { return folder_.path(); };
    app_.clock = &clock_;
  }

  test::UiHarness harness(bool interactive, bool with_cat = false) {
    return test::column_harness(500, [this, interactive, with_cat](Ui& ui) {
      ScreenArrangementPicker{interactive, with_cat}.show(app_, ui);
      // Vertices in the accent colour: the outlines of the hovered and highlighted slots.
      accent_vertices_ = 0;
      for (const ImDrawVert& vertex : ImGui::GetWindowDrawList()->VtxBuffer) {
        if (vertex.col == IM_COL32(80, 210, 190, 255)) ++accent_vertices_;
      }
    });
  }

  bool saved() const { return std::filesystem::exists(folder_.path() / "brindlepot.toml"); }

  test::FakeClock clock_{1'750'000'000'123'456};
  test::TempDir folder_;
  DesktopApp app_;
  int accent_vertices_ = 0;
};

TEST_F(PickerTest, AClickOnTheOtherScreenMakesItTheInputSourceAndSaves) {
  auto picker = harness(true);
  picker.frame();
  EXPECT_EQ(picker.find("w", "screen-slot 0").rect.width(), 205);
  EXPECT_EQ(picker.find("w", "screen-arrangement").rect.width(), 500);
  picker.click("w", "screen-slot 0");
  EXPECT_EQ(app_.settings->role, core::Role::Receiver);
  EXPECT_EQ(app_.settings->source_revision, 1'750'000'000'123u);
  EXPECT_TRUE(saved());
  EXPECT_EQ(app_.notice, "Your settings were saved.");
}

// In a narrow card the slots' names take a smaller size rather than touching the outlines.
TEST_F(PickerTest, ANarrowSlotKeepsItsNameClearOfTheOutline) {
  for (const float width : {404.0f, 500.0f, 760.0f}) {
    auto picker = test::column_harness(width, [this](Ui& ui) { ScreenArrangementPicker{true, false}.show(app_, ui); });
    picker.frame();
    for (const auto& [slot, name] : {std::pair{"screen-slot 1", "Windows PC (this one)"}, {"screen-slot 0", "Mac"}}) {
      const Rect outline = picker.find("w", slot).rect;
      const Rect label = picker.find("w", name).rect;
      EXPECT_GE(label.min.x, outline.min.x + 8) << width << " " << name;
      EXPECT_LE(label.max.x, outline.max.x - 8) << width << " " << name;
    }
  }
}

TEST_F(PickerTest, TheHighlightedScreenAPauseOrNoSettingsSaveNothing) {
  auto picker = harness(true);
  picker.frame();
  picker.click("w", "screen-slot 1");
  EXPECT_EQ(app_.settings->role, core::Role::Controller);

  app_.pause_reason = "The screen is locked.";
  picker.click("w", "screen-slot 0");
  EXPECT_EQ(app_.settings->role, core::Role::Controller);
  EXPECT_EQ(app_.settings->source_revision, 0u);
  EXPECT_FALSE(saved());
  EXPECT_EQ(app_.notice, std::nullopt);

  app_.pause_reason.reset();
  app_.settings.reset();
  picker.click("w", "screen-slot 0");
  EXPECT_FALSE(saved());
}

TEST_F(PickerTest, SwappingTheLayoutMovesThisOneButNotTheHighlight) {
  auto picker = harness(false);
  picker.frame();
  const float left_label_x = picker.find("w", "Mac").rect.min.x;
  const float right_label_x = picker.find("w", "Windows PC (this one)").rect.min.x;
  EXPECT_LT(left_label_x, right_label_x);
  const int highlighted_right = accent_vertices_;

  app_.settings->layout = core::ScreenArrangement::WindowsLeft;
  picker.frame();
  EXPECT_LT(picker.find("w", "Windows PC (this one)").rect.min.x, picker.find("w", "Mac").rect.min.x);
  EXPECT_EQ(accent_vertices_, highlighted_right) << "still one highlighted outline";
  EXPECT_EQ(app_.settings->role, core::Role::Controller);
}

TEST_F(PickerTest, NotInteractiveShowsNoHoverTextButStillOutlinesTheHoveredSlot) {
  auto picker = harness(false);
  picker.frame();
  const int resting = accent_vertices_;
  const Rect other = picker.find("w", "screen-slot 0").rect;
  picker.hover({other.min.x + 20, other.min.y + 20});
  picker.frame(2);
  EXPECT_EQ(picker.find("w", "screen-slot 0").value, "hovered");
  EXPECT_GT(accent_vertices_, resting);
  for (const WidgetRecord& widget : picker.widgets()) EXPECT_NE(widget.window, "tooltip") << widget.label;
  picker.click("w", "screen-slot 0");
  EXPECT_EQ(app_.settings->role, core::Role::Controller);

  auto interactive = harness(true);
  interactive.frame();
  interactive.hover({other.min.x + 20, other.min.y + 20});
  interactive.frame(2);
  EXPECT_TRUE(interactive.has("tooltip", "Use the Mac\u2019s mouse and keyboard"));
}

TEST_F(PickerTest, TheCatWalksToTheHighlightedScreenAndAsksForRepaints) {
  auto picker = harness(true, true);
  picker.frame();
  EXPECT_EQ(picker.find("w", "screen-arrangement").rect.height(), 236);
  picker.click("w", "screen-slot 0");
  // The walk takes 0.8 s of the interface clock; while it goes the picture repaints within 120 ms.
  picker.frame();
  ASSERT_TRUE(picker.ui().repaint_after().has_value());
  EXPECT_DOUBLE_EQ(*picker.ui().repaint_after(), 0.12);
}

// When the window narrows, the cat stays on the picture at its place rather than walking back
// from where it stood in the wider picture.
TEST_F(PickerTest, TheCatStaysOnThePictureWhenTheWindowNarrows) {
  float width = 760;
  int fur_beyond = 0;
  test::UiHarness picker(
      [&](Ui& ui) {
        ImGui::SetNextWindowPos({0, 0});
        ImGui::SetNextWindowSize({1400, 700});
        ui.begin_window("w");
        const float left = ui.cursor().x;
        ui.begin_column(width);
        ScreenArrangementPicker{false, true}.show(app_, ui);
        ui.end_column();
        fur_beyond = 0;
        for (const ImDrawVert& vertex : ImGui::GetWindowDrawList()->VtxBuffer) {
          if (vertex.col == IM_COL32(143, 163, 192, 255) && vertex.pos.x > left + width + 0.5f) ++fur_beyond;
        }
        ui.end_window();
      },
      {.display_size = {1400, 700}});
  picker.frame(60);
  width = 404;
  picker.frame();
  EXPECT_EQ(fur_beyond, 0);
}

}  // namespace
}  // namespace brindlepot::app
