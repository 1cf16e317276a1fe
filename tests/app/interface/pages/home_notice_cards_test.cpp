#include "app/interface/pages/home_notice_cards.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/interface/kit/interface_glyphs.h"
#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/connection_card.h"
#include "app/interface/widgets/connection_status.h"
#include "app/support/update_service.h"
#include "support/config_folder_lookup.h"
#include "support/fake_clock.h"
#include "support/scripted_runtime.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using State = UpdateStatus::State;

constexpr std::string_view kAccessTitle = "Allow Windows input access";

UpdateStatus available(std::string notes) { return UpdateStatus::available({"0.2.0", std::move(notes), {}, {}}); }

// The cards of the home page in a 600-point column, with the runtime scripted.
class HomeNoticeCardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.clock = &clock;
    app.agreement_accepted = true;
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    app.config_folder = test::fixed_config_folder(dir.path());
  }

  // The texts the cards drew, in order.
  std::vector<std::string> texts() const {
    std::vector<std::string> shown;
    for (const WidgetRecord& widget : harness.widgets()) {
      if (widget.kind == WidgetKind::Label || widget.kind == WidgetKind::Button) shown.push_back(widget.label);
    }
    return shown;
  }
  void update(UpdateStatus status) {
    app.updater.set_status(std::move(status));
    harness.frame();
  }

  test::TempDir dir;
  test::FakeClock clock;
  DesktopApp app;
  test::ScriptedRuntime runtime{app};
  test::UiHarness harness = test::column_harness(600, [this](Ui& ui) { home_notice_cards(app, ui); });
};

TEST_F(HomeNoticeCardsTest, OnlyAnOfferADownloadOrAnInstallationShowsTheUpdateCard) {
  for (const State state : {State::Idle, State::Checking, State::UpToDate}) {
    EXPECT_FALSE(update_card_text(UpdateStatus::of(state)));
    update(UpdateStatus::of(state));
    EXPECT_TRUE(texts().empty()) << static_cast<int>(state);
  }
  EXPECT_FALSE(update_card_text(UpdateStatus::failed("offline")));
  update(UpdateStatus::failed("offline"));
  EXPECT_TRUE(texts().empty());

  update(available("Faster pointer."));
  EXPECT_EQ(texts(), (std::vector<std::string>{std::string(glyph::kArrowCircleUp), "Velnor 0.2.0 is ready",
                                               "Faster pointer.", std::string(kUpdateBothComputers),
                                               std::string(kInstallAndRestart)}));
  // Empty notes: no details line.
  update(available(""));
  EXPECT_EQ(texts(), (std::vector<std::string>{std::string(glyph::kArrowCircleUp), "Velnor 0.2.0 is ready",
                                               std::string(kUpdateBothComputers), std::string(kInstallAndRestart)}));
  update(UpdateStatus::of(State::Installing));
  EXPECT_EQ(texts(), (std::vector<std::string>{std::string(glyph::kArrowCircleUp), "Installing the update\u2026"}));
  EXPECT_FALSE(harness.has("w", "update-progress"));
}

TEST_F(HomeNoticeCardsTest, TheDownloadBarFollowsThePercentage) {
  struct Case {
    std::uint8_t percent;
    std::string details;
    std::string fill;
  };
  for (const Case& c : {Case{0, "0%", std::to_string(0.0f)}, Case{100, "100%", std::to_string(1.0f)}}) {
    update(UpdateStatus::downloading(c.percent));
    EXPECT_EQ(texts(), (std::vector<std::string>{std::string(glyph::kArrowCircleUp), "Downloading the update\u2026",
                                                 c.details}));
    EXPECT_EQ(harness.find("w", "update-progress").value, c.fill);
  }
}

TEST_F(HomeNoticeCardsTest, ResumeSharingNeedsTheLinkAndARuntime) {
  app.start_runtime();
  ASSERT_EQ(runtime.starts().size(), 1u);
  app.pause_reason = "The screen is locked.";
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Sharing paused for safety"));
  EXPECT_TRUE(harness.has("w", "The screen is locked."));
  EXPECT_FALSE(harness.find("w", "Resume sharing").enabled);
  harness.click("w", "Resume sharing");
  EXPECT_FALSE(runtime.commands().try_recv());

  app.link_status.state = net::ConnectionState::Connected;
  harness.frame();
  harness.click("w", "Resume sharing");
  const auto sent = runtime.commands().try_recv();
  ASSERT_TRUE(sent);
  EXPECT_TRUE(std::holds_alternative<RuntimeCommand::ResumeSharing>(sent->value));
}

TEST_F(HomeNoticeCardsTest, DeniedPermissionsShareOneCardBetweenThePauseAndTheNotice) {
  app.updater.set_status(UpdateStatus::downloading(40));
  app.pause_reason = "The screen is locked.";
  app.notice = "Your settings were saved.";
  app.permissions = {{platform::PermissionKind::LowLevelHooks, platform::PermissionState::Denied, {}},
                     {platform::PermissionKind::Accessibility, platform::PermissionState::Denied, {}}};
  harness.frame();
  const auto shown = texts();
  EXPECT_EQ(std::ranges::count(shown, std::string(kAccessTitle)), 1);
  const auto at = [&shown](std::string_view text) { return std::ranges::find(shown, text) - shown.begin(); };
  EXPECT_LT(at("Downloading the update\u2026"), at("Sharing paused for safety"));
  EXPECT_LT(at("Sharing paused for safety"), at(kAccessTitle));
  EXPECT_LT(at(kAccessTitle), at("Your settings were saved."));

  app.permissions = {{platform::PermissionKind::LowLevelHooks, platform::PermissionState::Granted, {}}};
  harness.frame();
  EXPECT_FALSE(harness.has("w", kAccessTitle));
}

// However short their texts, the pause and update cards span the column, as the cards around them do.
TEST_F(HomeNoticeCardsTest, ThePauseAndUpdateCardsSpanTheColumn) {
  app.updater.set_status(UpdateStatus::of(State::Installing));
  app.pause_reason = "Locked.";
  harness.frame();
  for (const char* card : {"update-card", "safety-pause-card"}) {
    EXPECT_FLOAT_EQ(harness.find("w", card).rect.width(), 600) << card;
  }
}

TEST_F(HomeNoticeCardsTest, ALongNoticeWrapsAndKeepsItsDismissButtonInTheRow) {
  std::string text;
  for (int i = 0; i < 30; ++i) text += "Velnor could not reach the other computer. ";
  app.notice = text;
  harness.frame();
  const Rect notice = harness.find("w", text).rect;
  const Rect dismiss = harness.find("w", kNoticeDismissLabel).rect;
  EXPECT_GT(notice.max.y - notice.min.y, 3 * (dismiss.max.y - dismiss.min.y)) << "wrapped";
  EXPECT_GE(dismiss.min.x, notice.max.x);
  EXPECT_LE(dismiss.max.x, harness.find("w", text).rect.min.x + 600);
  EXPECT_LT(dismiss.min.y, notice.max.y);

  harness.click("w", kNoticeDismissLabel);
  EXPECT_FALSE(app.notice);
  harness.frame();
  EXPECT_FALSE(harness.has("w", text));
}

}  // namespace
}  // namespace brindlepot::app
