/*
 * Drives the app's pages headlessly: a test sets fields of a DesktopApp, draws a frame through a
 * UI harness, clicks by label and then reads the recorded widgets and the app's fields. The
 * fixtures share one app between the scripted runtime, the scripted discovery and the harness, so
 * a click's effect shows up both in the widgets and in the recorded starts. The routing tests go
 * from the agreement to home or the wizard; the later ones check the glow animation, the width
 * breakpoints and the home cards. State set directly on the app becomes visible only after the
 * next frame.
 */
#include "app/interface/pages/page_router.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/interface/kit/ui.h"
#include "app/interface/kit/window_shell.h"
#include "app/interface/pages/agreement_page.h"
#include "app/interface/pages/home_page.h"
#include "app/interface/pages/page_frame.h"
#include "app/interface/pages/settings/settings_page.h"
#include "app/interface/pages/setup_wizard.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/state/settings_section.h"
#include "app/paths/legal_acceptance.h"
#include "support/config_folder_lookup.h"
#include "support/fake_clock.h"
#include "support/recording_frame.h"
#include "support/scripted_discovery.h"
#include "support/scripted_runtime.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using test::RecordingFrame;

// Matches by the end of the label, so whatever icon stands before the two spaces does not matter.
// The two spaces and the Button kind keep a plain "Settings" or "Home" text from counting.
bool is_header_switch(const WidgetRecord& widget) {
  return widget.kind == WidgetKind::Button &&
         (widget.label.ends_with("  Settings") || widget.label.ends_with("  Home"));
}

// The main window's page column over a tall display, the runtime and discovery scripted, time on
// a fake clock and a configuration folder of its own.
class PageRouterTest : public ::testing::Test {
 protected:
  // Runs before the test body draws its first frame, so the acceptance record goes below the
  // temporary folder and time moves only when a test moves it.
  void SetUp() override {
    app.clock = &clock;
    app.config_folder = test::fixed_config_folder(folder());
  }

  // Names a path below the temporary folder without creating it. One test relies on that and puts
  // a plain file there.
  std::filesystem::path folder() const { return dir.path() / "config"; }
  // Without this call app.settings stays empty, and an accepted agreement then leads to the wizard
  // instead of home.
  void with_settings() {
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  }
  // The box has to be ticked first, because the accept button is disabled until then. Callers draw
  // a frame beforehand so that both widgets exist.
  void accept() {
    harness.click("w", kAgreementCheckbox);
    harness.click("w", kAcceptButton);
  }
  // These helpers look for one telling widget in what the harness has recorded, not at the app's
  // fields, so they prove what was really drawn.
  bool shows_agreement() const { return harness.has("w", kAcceptButton); }
  bool shows_wizard() const { return harness.has("w", kSetupPageLabel); }
  // The General settings section also offers "Run setup again", so the button alone does not prove
  // home; the settings page label must be absent too.
  bool shows_home() const { return harness.has("w", "Run setup again") && !harness.has("w", kSettingsPageLabel); }
  bool has_header_switch() const { return std::ranges::any_of(harness.widgets(), is_header_switch); }

  // The order matters: runtime and discovery hold on to app, and the drawing function uses app and
  // frame, so they are declared after what they use and destroyed before it.
  test::TempDir dir;
  test::FakeClock clock;
  DesktopApp app;
  test::ScriptedRuntime runtime{app};
  test::ScriptedDiscovery discovery{app};
  test::RecordingFrame frame;
  // The window fills the whole 820 by 1600 display from its corner, which leaves tall pages room
  // to be clicked without scrolling.
  test::UiHarness harness{[this](Ui& ui) {
                            ImGui::SetNextWindowPos({0, 0});
                            ImGui::SetNextWindowSize({820, 1600});
                            ui.begin_window("w");
                            draw_routed_column(app, ui, frame);
                            ui.end_window();
                          },
                          {.display_size = {820, 1600}}};
};

// Follows one acceptance from the click to the start: the click records it on disk and arms
// start_pending, the next frame shows home, and run_pending_start does the actual starting.
TEST_F(PageRouterTest, AcceptingWithSettingsShowsHomeAtOnceAndStartsEverythingOnce) {
  with_settings();
  // With settings in place this flag chooses between the wizard and home, so it is lowered to make
  // home the expected page.
  app.setup_wizard_shown = false;
  harness.frame();
  ASSERT_TRUE(shows_agreement());
  EXPECT_FALSE(harness.has("w", "Run setup again"));

  accept();
  EXPECT_TRUE(app.agreement_accepted);
  EXPECT_TRUE(app.start_pending);
  EXPECT_FALSE(app.agreement_error);
  // Reads the record back from the folder, so the acceptance is proven to be on disk and not just
  // in app.agreement_accepted.
  EXPECT_TRUE(LegalAcceptance::is_current_in(folder()));
  harness.frame();
  EXPECT_TRUE(shows_home());
  EXPECT_FALSE(shows_agreement());

  // Two logic steps: the armed start runs once.
  app.run_pending_start();
  // The second call must find start_pending already cleared. If the flag survived the first call,
  // both start counts would be 2.
  app.run_pending_start();
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(discovery.starts().size(), 1u);
  EXPECT_FALSE(app.start_pending);
}

// There is no configuration to start with, so accepting leaves start_pending down and the next
// page is the wizard.
TEST_F(PageRouterTest, AcceptingWithoutSettingsLeadsToTheWizardWithoutAStart) {
  harness.frame();
  accept();
  EXPECT_TRUE(app.agreement_accepted);
  EXPECT_FALSE(app.start_pending);
  harness.frame();
  EXPECT_TRUE(shows_wizard());
  EXPECT_FALSE(shows_agreement());
}

// Covers both halves of the gate: with the box unticked a click on accept changes neither the app
// nor the disk, and ticking the box alone enables the button.
TEST_F(PageRouterTest, AnUntickedBoxKeepsAcceptDisabledAndRecordsNothing) {
  with_settings();
  harness.frame();
  EXPECT_FALSE(harness.find("w", kAcceptButton).enabled);
  // Clicks although the button is disabled, to show that the disabled state really blocks the
  // action and is not just a look.
  harness.click("w", kAcceptButton);
  EXPECT_FALSE(app.agreement_accepted);
  EXPECT_FALSE(std::filesystem::exists(folder() / "legal-acceptance.json"));
  EXPECT_TRUE(shows_agreement());

  harness.click("w", kAgreementCheckbox);
  EXPECT_TRUE(harness.find("w", kAcceptButton).enabled);
}

// The acceptance counts only once it has been written. When the write fails, agreement_accepted
// and start_pending both stay false, so nothing starts on an unrecorded acceptance.
TEST_F(PageRouterTest, AFailedWriteShowsTheErrorAndKeepsThePage) {
  with_settings();
  // A file where the folder should be: nothing can be written below it.
  std::ofstream(folder()) << "not a folder";
  harness.frame();
  accept();
  EXPECT_FALSE(app.agreement_accepted);
  EXPECT_FALSE(app.start_pending);
  ASSERT_TRUE(app.agreement_error);
  EXPECT_TRUE(app.agreement_error->starts_with(kAcceptanceErrorPrefix)) << *app.agreement_error;
  // A text longer than the prefix means that the cause follows it, so the user sees more than the
  // general sentence.
  EXPECT_GT(app.agreement_error->size(), kAcceptanceErrorPrefix.size());
  harness.frame();
  EXPECT_TRUE(shows_agreement());
  EXPECT_TRUE(harness.has("w", *app.agreement_error));
  // The button stays usable for another try.
  EXPECT_TRUE(harness.find("w", kAcceptButton).enabled);
}

// Exit sets the quitting flag and sends exactly one Close command to the frame, which records it
// here instead of closing a real window. Leaving this way does not count as accepting.
TEST_F(PageRouterTest, ExitQuitsThroughTheCloseCommand) {
  harness.frame();
  harness.click("w", kExitButton);
  EXPECT_TRUE(app.quitting);
  EXPECT_EQ(frame.kinds(), std::vector{ViewportCommand::Kind::Close});
  EXPECT_FALSE(app.agreement_accepted);
}

// The stored preferences claim a finished setup at step 4, but without settings that progress is
// worthless, so the wizard has to begin at step 0.
TEST_F(PageRouterTest, AcceptedWithoutSettingsShowsTheWizardFromItsFirstStep) {
  app.agreement_accepted = true;
  app.preferences.setup_complete = true;
  app.preferences.setup_step = 4;
  harness.frame();
  EXPECT_TRUE(shows_wizard());
  EXPECT_EQ(current_setup_step(app), 0u);
}

// Enters the wizard from two places, home and the General section. Both must hide the header
// switch and leave settings_section at kNoSettingsSection, so that no settings section remains
// selected behind the wizard.
TEST_F(PageRouterTest, RunSetupAgainLeadsToAWizardWithoutTheHeaderSwitch) {
  with_settings();
  app.agreement_accepted = true;

  app.setup_wizard_shown = false;
  harness.frame();
  ASSERT_TRUE(shows_home());
  EXPECT_TRUE(has_header_switch());
  harness.click("w", "Run setup again");
  harness.frame();
  EXPECT_TRUE(shows_wizard());
  EXPECT_FALSE(has_header_switch());
  EXPECT_EQ(app.settings_section, kNoSettingsSection);

  // From the settings page: its General section offers the same.
  app.setup_wizard_shown = false;
  // The field holds a section as a plain byte, with kNoSettingsSection for none, hence the
  // conversion through stored_byte.
  app.settings_section = stored_byte(SettingsSection::General);
  harness.frame();
  ASSERT_TRUE(harness.has("w", kSettingsPageLabel));
  harness.click("w", "Run setup again");
  harness.frame();
  EXPECT_TRUE(shows_wizard());
  EXPECT_FALSE(has_header_switch());
  EXPECT_EQ(app.settings_section, kNoSettingsSection);
}

// The step is the share of the way to the target covered in dt seconds. It is full at 0.18 s, so
// 0.09 s gives 0.5; longer times stay at 1 and a negative time gives 0 instead of moving
// backwards.
TEST(AgreementHero, StepTable) {
  struct Case {
    double dt;
    float k;
  };
  const Case cases[] = {{-1, 0}, {0, 0}, {0.09, 0.5f}, {0.18, 1}, {0.25, 1}, {2, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(hero_step(c.dt), c.k) << c.dt;
}

// Starts with levels away from their targets and draws three frames: one without movement, one of
// ordinary length and one after a long stall.
TEST(AgreementHero, FirstFrameKeepsTheLevelsAndAStallLandsOnTheTargets) {
  DesktopApp app;
  app.hero_level_a = 0.9F;
  app.hero_level_b = 0.1F;
  test::UiHarness harness = test::column_harness(600, [&app](Ui& ui) { draw_agreement_hero(ui, app); });
  harness.frame();
  EXPECT_EQ(app.hero_level_a, 0.9F);
  EXPECT_EQ(app.hero_level_b, 0.1F);
  // While the levels are still moving, the page has to ask for another frame soon; without input
  // nothing else would keep the animation going.
  ASSERT_TRUE(harness.ui().repaint_after());
  EXPECT_LE(*harness.ui().repaint_after(), kHeroRepaintSeconds);

  // A sixtieth of a second is far below the 0.18 s of a full step, so the level leaves 0.9 but
  // must not reach its target yet.
  harness.set_frame_time(1.0f / 60.0f);
  harness.frame();
  EXPECT_LT(app.hero_level_a, 0.9F);
  EXPECT_GT(app.hero_level_a, kHeroTargetA);

  // Two seconds give a step of 1. The levels must land exactly on the targets without
  // overshooting, which is why the comparison is exact.
  harness.set_frame_time(2.0f);
  harness.frame();
  EXPECT_EQ(app.hero_level_a, kHeroTargetA);
  EXPECT_EQ(app.hero_level_b, kHeroTargetB);
  EXPECT_TRUE(harness.has("w", kAgreementHeading));
  EXPECT_TRUE(harness.has("w", kAgreementSubheading));
}

// The settings page with a section open in a column of `width` points.
struct SettingsAt {
  // The drawing function captures this, so the object has to stay where it was built. The app is
  // declared before the harness and so exists first, and its settings are filled in before the
  // only frame the constructor draws.
  explicit SettingsAt(float width)
      : harness(test::column_harness(width, [this](Ui& ui) { HomePage{}.show(app, ui); }, {1400, 2400})) {
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    app.agreement_accepted = true;
    app.settings_section = stored_byte(SettingsSection::Screens);
    harness.frame();
  }
  DesktopApp app;
  test::UiHarness harness;
};

// Tests one width on either side of the breakpoint. At 619 the section buttons form wrapping rows
// above the card; at 620 they form a list with the card beside it. The shared badge stands in for
// the card's position.
TEST(SettingsFrame, StacksBelow620AndSitsSideBySideFrom620) {
  for (const float width : {619.0f, 620.0f}) {
    SettingsAt page(width);
    const Rect first = page.harness.find("w", "Screens").rect;
    const Rect second = page.harness.find("w", "Mouse & keyboard").rect;
    const Rect last = page.harness.find("w", "About").rect;
    const Rect badge = page.harness.find("w", "Applies to both computers").rect;
    if (width < kWideSettingsWidth) {
      // The buttons share rows and wrap; the section card follows them.
      EXPECT_FLOAT_EQ(second.min.y, first.min.y) << width;
      EXPECT_GT(second.min.x, first.max.x) << width;
      // "About" is the last button, so its lying below the first one proves that the buttons
      // wrapped instead of running out of the column.
      EXPECT_GT(last.min.y, first.max.y) << width;
      EXPECT_LE(last.max.x, first.min.x + width) << width;
      EXPECT_GT(badge.min.y, last.max.y) << width;
    } else {
      EXPECT_GT(second.min.y, first.max.y) << width << " one row per section";
      // The card must begin to the right of the list, after the list's full width and a gap of at
      // least 12 points.
      EXPECT_GE(badge.min.x, last.min.x + kSectionListWidth + 12) << width;
      // The badge is higher than the last list row, so the card starts next to the list and not
      // underneath it.
      EXPECT_LT(badge.min.y, last.min.y) << width;
    }
    // The buttons must work in both layouts, so the click is repeated at each width.
    page.harness.click("w", "About");
    EXPECT_EQ(page.app.settings_section, stored_byte(SettingsSection::About)) << width;
  }
}

// The two footer buttons change places at the breakpoint: at 639 points feedback starts further
// left than setup, while at 640 setup comes first and both share one row.
TEST(HomeFooter, OneRowFrom640Points) {
  for (const float width : {639.0f, 640.0f}) {
    DesktopApp app;
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    app.agreement_accepted = true;
    test::UiHarness harness =
        test::column_harness(width, [&app](Ui& ui) { HomePage{}.show(app, ui); }, {1400, 2400});
    harness.frame();
    const Rect setup = harness.find("w", "Run setup again").rect;
    const Rect feedback = harness.find("w", "Send feedback").rect;
    if (width < kWideFooterWidth) {
      EXPECT_LT(feedback.min.x, setup.min.x) << width;
    } else {
      EXPECT_LT(setup.min.x, feedback.min.x) << width;
      EXPECT_FLOAT_EQ(setup.min.y, feedback.min.y) << width;
    }
    harness.click("w", "Send feedback");
    EXPECT_EQ(app.settings_section, stored_byte(SettingsSection::SendFeedback)) << width;
  }
}

// Home with settings and the agreement, the runtime and discovery scripted.
class HomePageTest : public ::testing::Test {
 protected:
  // Home is drawn directly, without the router. The configuration folder is the temporary folder
  // itself.
  void SetUp() override {
    app.clock = &clock;
    app.agreement_accepted = true;
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    app.config_folder = test::fixed_config_folder(dir.path());
  }
  // The connection card's label serves as the sign that the list of computers was drawn.
  bool lists_computers() const { return harness.has("w", "connection-card"); }

  test::TempDir dir;
  test::FakeClock clock;
  DesktopApp app;
  test::ScriptedRuntime runtime{app};
  test::ScriptedDiscovery discovery{app};
  test::UiHarness harness =
      test::column_harness(700, [this](Ui& ui) { HomePage{}.show(app, ui); }, {1400, 2400});
};

// Goes through idle, connected and idle again, so the list is shown to come back after a
// disconnect and not merely to disappear.
TEST_F(HomePageTest, TheComputerListGoesWhileConnected) {
  harness.frame();
  EXPECT_TRUE(lists_computers());
  app.link_status.state = net::ConnectionState::Connected;
  harness.frame();
  EXPECT_FALSE(lists_computers());
  EXPECT_TRUE(harness.has("w", kScreensCardHeading));
  app.link_status.state = net::ConnectionState::Idle;
  harness.frame();
  EXPECT_TRUE(lists_computers());
}

TEST_F(HomePageTest, TurnOnOnlyWhileStoppedOrFailedWithSettings) {
  struct Case {
    RuntimeStatus status;
    bool settings;
    bool offered;
  };
  // Turn on is offered only when nothing is running or on its way and there are settings to start
  // with. The last row has the right status but no settings.
  const Case cases[] = {{RuntimeStatus::Stopped, true, true},   {RuntimeStatus::Error, true, true},
                        {RuntimeStatus::Starting, true, false}, {RuntimeStatus::Running, true, false},
                        {RuntimeStatus::Stopped, false, false}};
  for (const Case& c : cases) {
    app.runtime_status = c.status;
    // Nothing puts the settings back afterwards, so the row without settings has to stay last in
    // the table.
    if (!c.settings) app.settings.reset();
    harness.frame();
    EXPECT_EQ(harness.has("w", kTurnOnButton), c.offered) << static_cast<int>(c.status) << c.settings;
  }
}

// The click itself must move the status to Starting and request a single start; no further frame
// is drawn before the check.
TEST_F(HomePageTest, TurnOnStartsTheRuntime) {
  harness.frame();
  harness.click("w", kTurnOnButton);
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Starting);
}

// The page frame over a connected pair, drawn in the window "w".
class PageFrameTest : public ::testing::Test {
 protected:
  // This computer is the Windows PC on the left, connected and running, so the pointer's place
  // alone decides the glow until a test changes something else.
  void SetUp() override {
    app.agreement_accepted = true;
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::WindowsLeft);
    app.link_status.state = net::ConnectionState::Connected;
    app.runtime_status = RuntimeStatus::Running;
    app.clock = &clock;
  }

  test::FakeClock clock;
  DesktopApp app;
  test::RecordingFrame frame;
  test::UiHarness harness{[this](Ui& ui) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({820, 720});
    ui.begin_window("w");
    draw_page_frame(app, ui, frame);
    ui.end_window();
  }};
};

// Level a is how strongly the glow is lit and level b is the side: 0 for the left screen, 1 for
// the right, 0.5 for neither. With the pointer on the Mac at the right both targets are 1.
TEST_F(PageFrameTest, ThePointerOnTheMacRightOfThisComputerFavoursTheLeftGlow) {
  app.pointer_state = core::ControlState::Remote;
  harness.frame();
  EXPECT_EQ(app.hero_level_a, 0.22F) << "the first frame does not move";
  EXPECT_EQ(app.hero_level_b, 0.5F);
  ASSERT_TRUE(harness.ui().repaint_after());
  EXPECT_LE(*harness.ui().repaint_after(), kHeroRepaintSeconds);

  // Two seconds exceed the full step time, so one frame is enough to arrive. The setting remains
  // for the pause check below, which also needs just one frame.
  harness.set_frame_time(2.0f);
  harness.frame();
  EXPECT_EQ(app.hero_level_a, 1.0F);
  EXPECT_EQ(app.hero_level_b, 1.0F);
  const std::array<Glow, 2> glows = page_glows(app, 0, 0, 820);
  // With b at 1 the first glow gets 1.15 and the second 0.85 of the same base of 100/255, about
  // 0.45 against 0.33.
  EXPECT_FLOAT_EQ(glows[0].intensity, 1.15f * 100 / 255);
  EXPECT_FLOAT_EQ(glows[1].intensity, 0.85f * 100 / 255);
  EXPECT_EQ(glows[0].radius, kPageGlowRadius);

  // A pause sends both back.
  app.pause_reason = "The screen is locked.";
  harness.frame();
  EXPECT_EQ(app.hero_level_a, 0.22F);
  EXPECT_EQ(app.hero_level_b, 0.5F);
}

// The side comes from combining layout and pointer: Remote with the Mac on the left means left, so
// b is 0. A transition already counts for the side it is heading to, so TransitioningToLocal with
// the Mac on the left gives the right side, 1.
TEST_F(PageFrameTest, TargetsFollowTheSideHoldingThePointer) {
  struct Case {
    core::ScreenArrangement layout;
    core::ControlState pointer;
    GlowTargets targets;
  };
  using core::ControlState;
  using core::ScreenArrangement;
  const Case cases[] = {
      {ScreenArrangement::WindowsLeft, ControlState::TransitioningToRemote, {1, 1}},
      {ScreenArrangement::MacLeft, ControlState::Remote, {1, 0}},
      {ScreenArrangement::WindowsLeft, ControlState::Local, {1, 0}},
      {ScreenArrangement::MacLeft, ControlState::TransitioningToLocal, {1, 1}},
      {ScreenArrangement::MacLeft, ControlState::EmergencyReleased, {0.22F, 0.5F}},
  };
  for (const Case& c : cases) {
    // Writes into the settings that SetUp created; the targets are computed from the app directly,
    // so no frame is needed.
    app.settings->layout = c.layout;
    app.pointer_state = c.pointer;
    EXPECT_EQ(glow_targets(app), c.targets) << static_cast<int>(c.pointer);
  }
  app.link_status.state = net::ConnectionState::Connecting;
  EXPECT_EQ(glow_targets(app), (GlowTargets{0.22F, 0.5F}));
}

// The changes build on each other to show the precedence: a missing agreement outranks everything,
// then missing settings or a raised wizard flag give the guide, and otherwise it is the dashboard.
// ImGui keeps scroll positions by id, so different ids keep the pages from sharing one.
TEST_F(PageFrameTest, EachPageKeepsItsOwnScrollArea) {
  EXPECT_EQ(page_scroll_id(app), "brindlepot-dashboard");
  app.setup_wizard_shown = true;
  EXPECT_EQ(page_scroll_id(app), "velnor-guide");
  app.setup_wizard_shown = false;
  app.settings.reset();
  EXPECT_EQ(page_scroll_id(app), "velnor-guide");
  app.agreement_accepted = false;
  EXPECT_EQ(page_scroll_id(app), "velnor-legal");
  // Draws once at the end, so the last id is checked against the page that really appears.
  harness.frame();
  EXPECT_TRUE(harness.has("w", kAcceptButton));
}

}  // namespace
}  // namespace brindlepot::app
