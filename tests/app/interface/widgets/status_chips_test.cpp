#include "app/interface/widgets/status_chips.h"

#include <gtest/gtest.h>

#include <string>

#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {


TEST(ContentColumn, IsAtMost860WideAndAtLeast12FromTheLeft) {
  const struct {
    float available;
    ContentColumn column;
  } cases[] = {{1000, {860, 70}}, {100, {68, 16}}, {20, {0, 12}}, {0, {0, 12}}, {892, {860, 16}}};
  for (const auto& c : cases) EXPECT_EQ(content_column(c.available), c.column) << c.available;
}

TEST(ContentColumn, PlacesTheContentAtTheMarginInAColumnOfThatWidth) {
  float inner_width = -1;
  auto harness = test::column_harness(1000, [&](Ui& ui) {
    draw_content_column(ui, [&](Ui& inner) {
      inner_width = inner.available_width();
      inner.label("content");
    });
  });
  harness.frame(2);
  EXPECT_FLOAT_EQ(inner_width, 860);
  EXPECT_FLOAT_EQ(harness.find("w", "content").rect.min.x - 8, 70) << "window padding 8";
}

TEST(StatusChip, TheFirstChipNeverWrapsALaterOneThatWouldPassTheEdgeDoes) {
  EXPECT_FALSE(chip_starts_new_row(10.5f, 10, 100, 20, 500, 8)) << "within a point of the line's start";
  EXPECT_TRUE(chip_starts_new_row(11.5f, 10, 100, 10, 48.5f, 8));
  EXPECT_FALSE(chip_starts_new_row(11.5f, 10, 100, 10, 48.5f, 0)) << "exactly reaching the edge fits";

  auto harness = test::column_harness(300, [](Ui& ui) {
    draw_status_chip(ui, "*", {80, 210, 190}, std::string(80, 'W'));  // wider than the column
    ui.same_line();
    draw_status_chip(ui, "*", {80, 210, 190}, "a");
    ui.same_line();
    draw_status_chip(ui, "*", {80, 210, 190}, "b");
    ui.same_line();
    draw_status_chip(ui, "*", {80, 210, 190}, std::string(60, 'c'));
  });
  harness.frame(2);
  const Rect wide = harness.find("w", "chip:" + std::string(80, 'W')).rect;
  const Rect a = harness.find("w", "chip:a").rect;
  const Rect b = harness.find("w", "chip:b").rect;
  const Rect c = harness.find("w", "chip:" + std::string(60, 'c')).rect;
  EXPECT_FLOAT_EQ(wide.min.x, 8);
  EXPECT_GT(a.min.y, wide.min.y) << "after a chip past the edge the next one wraps";
  EXPECT_FLOAT_EQ(a.min.x, 8);
  EXPECT_FLOAT_EQ(b.min.y, a.min.y) << "a small chip stays on the row";
  EXPECT_GT(b.min.x, a.max.x);
  EXPECT_GT(c.min.y, b.min.y);
}

TEST(StatusChip, AnEmptyTextKeepsThePillWithItsIconAndMargins) {
  auto harness = test::column_harness(300, [](Ui& ui) { draw_status_chip(ui, "*", {80, 210, 190}, ""); });
  harness.frame(2);
  const Rect pill = harness.find("w", "chip:").rect;
  const Rect icon = harness.find("w", "*").rect;
  EXPECT_FLOAT_EQ(icon.min.x - pill.min.x, 14);
  EXPECT_FLOAT_EQ(icon.min.y - pill.min.y, 8);
  EXPECT_GE(pill.width(), 28 + icon.width());
  EXPECT_GE(pill.height(), 16 + icon.height());
}

TEST(StatusChip, AnIconLabelRowDoesNotWrapALongText) {
  const std::string text(120, 'x');
  auto harness = test::column_harness(200, [&](Ui& ui) { draw_icon_label_row(ui, text, "*", {80, 210, 190}); });
  harness.frame(2);
  const Rect label = harness.find("w", text).rect;
  EXPECT_GT(label.width(), 200);
  EXPECT_LT(label.height(), 30) << "one line";
}

TEST(NotChosenText, IsTheFourteenBytes) {
  const std::string text = not_chosen_text();
  EXPECT_EQ(text, "Not chosen yet");
  EXPECT_EQ(text.size(), 14u);
}

TEST(TestDriveItem, TakesAtLeast36PointsEvenWithoutDetail) {
  auto harness = test::column_harness(600, [](Ui& ui) {
    draw_test_drive_item(ui, false, "Move", "");
    ui.label("after");
  });
  harness.frame(2);
  const float top = harness.find("w", "Move").rect.min.y;
  EXPECT_GE(harness.find("w", "after").rect.min.y - top, 36);
}

TEST(ExtraCardColumn, ReportsSetUpBelowItsIconArea) {
  int clicks = 0;
  auto harness = test::column_harness(600, [&](Ui& ui) {
    ui.begin_group();
    if (draw_extra_card_column(ui, draw_dictation_extra_icon, "Dictation", "Hold a key and talk.")) ++clicks;
    ui.end_group();
    ui.label("below");
  });
  harness.frame(2);
  EXPECT_EQ(clicks, 0);
  harness.click("w", "Set up");
  EXPECT_EQ(clicks, 1);
  EXPECT_GE(harness.find("w", "Dictation").rect.min.y - harness.find("w", "extra-icon-area").rect.min.y, 44);
}

}  // namespace
}  // namespace brindlepot::app
