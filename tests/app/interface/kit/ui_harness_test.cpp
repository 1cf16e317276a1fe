#include "support/ui_harness.h"

#include <gtest/gtest.h>

#include <string>

namespace brindlepot::app {
namespace {

TEST(UiHarness, ClicksAButtonFoundByItsLabel) {
  int clicks = 0;
  bool disabled_clicked = false;
  test::UiHarness harness([&](Ui& ui) {
    ui.begin_window("Home");
    if (ui.button("Turn Velnor on")) ++clicks;
    ui.begin_disabled(true);
    if (ui.button("Pair")) disabled_clicked = true;
    ui.end_disabled();
    ui.end_window();
  });
  harness.frame();
  EXPECT_TRUE(harness.find("Home", "Turn Velnor on").enabled);
  EXPECT_FALSE(harness.find("Home", "Pair").enabled);
  EXPECT_FALSE(harness.has("Elsewhere", "Turn Velnor on"));

  harness.click("Home", "Turn Velnor on");
  EXPECT_EQ(clicks, 1);
  harness.click("Home", "Pair");
  EXPECT_FALSE(disabled_clicked);
}

TEST(UiHarness, TypesIntoAFieldAndRecordsItsValue) {
  std::string name = "PC";
  bool sharing = false;
  test::UiHarness harness([&](Ui& ui) {
    ui.begin_window("Setup");
    ui.text_field("Computer name", name);
    ui.checkbox("Share clipboard", sharing);
    ui.end_window();
  });
  harness.frame();
  harness.type_into("Setup", "Computer name", " Ünter");
  EXPECT_EQ(name, "PC Ünter");
  EXPECT_EQ(harness.find("Setup", "Computer name").value, "PC Ünter");

  harness.click("Setup", "Share clipboard");
  EXPECT_TRUE(sharing);
  harness.frame();
  EXPECT_EQ(harness.find("Setup", "Share clipboard").value, "true");
}

TEST(UiHarness, DragsBetweenTwoTargets) {
  std::string left_got, right_got;
  test::UiHarness harness([&](Ui& ui) {
    ui.begin_window("Screens");
    ui.drag_source("Mac screen", "screen", "mac");
    if (auto dropped = ui.drop_target("Left of the PC", "screen")) left_got = *dropped;
    if (auto dropped = ui.drop_target("Right of the PC", "screen")) right_got = *dropped;
    ui.end_window();
  });
  harness.frame();
  harness.drag("Screens", "Mac screen", "Right of the PC");
  EXPECT_EQ(right_got, "mac");
  EXPECT_EQ(left_got, "");
  harness.drag("Screens", "Mac screen", "Left of the PC");
  EXPECT_EQ(left_got, "mac");
}

TEST(UiHarness, TheInterfaceClockAdvancesByTheFrameTime) {
  double seen = -1;
  test::UiHarness harness([&](Ui& ui) { seen = ui.time(); });
  harness.set_frame_time(0.25f);
  harness.frame(4);
  EXPECT_DOUBLE_EQ(harness.time(), 1.0);
  EXPECT_DOUBLE_EQ(seen, 1.0);
}

}  // namespace
}  // namespace brindlepot::app
