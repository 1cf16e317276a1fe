/*
 * Draws the agreement card, the privacy summary and the scroll box of the About section, and
 * checks the size of each text area and that the stored text reaches it unaltered. The widgets are
 * found by their label, which for a body of text is the entire text.
 */
#include "app/interface/widgets/legal_viewers.h"

#include <gtest/gtest.h>

#include <string>

#include "app/interface/kit/ui.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

TEST(LegalViewers, TheAgreementCardShowsItsVersionAndTheTextInA310PointScrollArea) {
  auto harness = test::column_harness(500, [](Ui& ui) { draw_agreement_viewer(ui); });
  harness.frame();
  EXPECT_TRUE(harness.has("w", "End User License Agreement"));
  // Written out here as a literal, so a new agreement version needs a change in this test too.
  EXPECT_TRUE(harness.has("w", "Agreement version 2026-08-14"));
  const Rect area = harness.find("w", "velnor-eula-text").rect;
  EXPECT_FLOAT_EQ(area.height(), 310);
  EXPECT_FLOAT_EQ(area.width(), 500) << "as wide as its column";
  const Rect text = harness.find("w", std::string(agreement_text())).rect;
  // The text may not be wider than its area, because the area is meant to scroll up and down with
  // long lines wrapped.
  EXPECT_LE(text.width(), area.width()) << "long lines wrap";
  EXPECT_TRUE(agreement_text().starts_with("# ")) << "raw Markdown, as stored";
}

TEST(LegalViewers, ThePrivacyCardOpensTheWholeNoticeOnRequest) {
  auto harness = test::column_harness(500, [](Ui& ui) { draw_privacy_summary(ui); });
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Privacy notice"));
  EXPECT_EQ(harness.find("w", "Read the complete privacy notice").value, "closed");
  // While the section is closed its scroll area is not drawn at all, so opening it is what brings
  // the text into the frame.
  EXPECT_FALSE(harness.has("w", "velnor-privacy-text"));
  harness.click("w", "Read the complete privacy notice");
  harness.frame();
  EXPECT_FLOAT_EQ(harness.find("w", "velnor-privacy-text").rect.height(), 220);
  EXPECT_TRUE(harness.has("w", std::string(privacy_notice_text())));
}

// The About section's boxes are at most 260 points high: a short text takes less, the documents
// fill the limit.
TEST(LegalViewers, TheAboutBoxesAreAtMost260PointsHigh) {
  // One text on each side of the limit: a single line, whose box must shrink to fit it, and the
  // full agreement, whose box must stop at exactly 260.
  const struct {
    std::string_view text;
    bool shorter;
  } cases[] = {{"One line of terms.", true}, {agreement_text(), false}};
  for (const auto& c : cases) {
    auto harness = test::column_harness(500, [&](Ui& ui) { draw_legal_scroll_box(ui, c.text, "License agreement"); });
    harness.frame(2);
    const float height = harness.find("w", "about-text License agreement").rect.height();
    if (c.shorter) {
      EXPECT_LT(height, 60) << c.text;
      // The box may shrink, but never below the height of its text, or the line would be cut.
      EXPECT_GE(height, harness.find("w", std::string(c.text)).rect.height()) << c.text;
    } else {
      EXPECT_FLOAT_EQ(height, 260);
    }
  }
}

}  // namespace
}  // namespace brindlepot::app
