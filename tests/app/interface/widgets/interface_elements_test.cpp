/*
 * Checks the basic building blocks of the cards and buttons, partly by calling their helpers and
 * partly by measuring what they draw.
 */
#include "app/interface/widgets/interface_elements.h"

#include <gtest/gtest.h>

#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {


TEST(CardFrame, HasMargins14Below500PointsAnd22From500) {
  EXPECT_EQ(card_margin(499), 14);
  EXPECT_EQ(card_margin(500), 22);
  // Repeats the limit on a drawn frame: the distance from the card's edge to its content must be
  // 14 points at width 499 and 22 at width 500, on the left, at the top and at the bottom.
  for (const auto& [width, margin] : {std::pair{499.0f, 14.0f}, std::pair{500.0f, 22.0f}}) {
    auto harness =
        test::column_harness(width, [](Ui& ui) { card_frame(ui, "card", [](Ui& inner) { inner.label("inside"); }); });
    harness.frame();
    const Rect card = harness.find("w", "card").rect;
    const Rect inside = harness.find("w", "inside").rect;
    EXPECT_FLOAT_EQ(inside.min.x - card.min.x, margin) << width;
    EXPECT_FLOAT_EQ(inside.min.y - card.min.y, margin) << width;
    EXPECT_FLOAT_EQ(card.max.y - inside.max.y, margin) << width;
  }
}

TEST(Buttons, ReportTheirClick) {
  int primary = 0;
  int secondary = 0;
  test::UiHarness harness([&](Ui& ui) {
    ui.begin_window("w");
    // Each button returns true on the frame of its click, so the counters also show that one click
    // is reported once and by the right button.
    if (primary_button(ui, "Turn Velnor on")) ++primary;
    if (secondary_button(ui, "Cancel")) ++secondary;
    permission_card(ui, [](Ui& inner) { inner.label("Allowed"); });
    ui.end_window();
  });
  harness.frame();
  harness.click("w", "Turn Velnor on");
  EXPECT_EQ(primary, 1);
  EXPECT_EQ(secondary, 0);
  EXPECT_TRUE(harness.has("w", "Allowed"));
}

}  // namespace
}  // namespace brindlepot::app
