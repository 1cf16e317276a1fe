/*
 * Runs the whole setup wizard against a fake clock, a scripted runtime and discovery, and a real
 * temporary configuration folder. The tests put state into DesktopApp, draw a frame, act through
 * the window, and then compare the app in memory with the files on disk. Steps are numbered 0 to
 * 6, and a step's entry work happens when a frame finds the wizard on a step it was not on before,
 * so a test that needs it draws the earlier step first. Time moves only through clock.advance(),
 * which makes delays exact to the millisecond.
 */
#include "app/interface/pages/setup_wizard.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/pages/setup_step_advance.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/interface_elements.h"
#include "app/paths/config_folder.h"
#include "core/base/unix_time.h"
#include "platform/mock/mock_adapter.h"
#include "support/config_folder_lookup.h"
#include "support/fake_clock.h"
#include "support/scripted_discovery.h"
#include "support/scripted_runtime.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;

// The fills primary_button and secondary_button record, "#rrggbbaa".
constexpr std::string_view kPrimaryFill = "#50d2beff";
constexpr std::string_view kSecondaryFill = "#1d2a3eff";

std::string file_text(const std::filesystem::path& path) {
  // Binary mode keeps the bytes as they are on disk, with no line-end translation. A file that
  // cannot be opened reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A first run with the agreement accepted: no settings, a configuration folder of its own, the
// runtime and discovery scripted, time on a fake clock and the wizard drawn in a tall column.
class SetupWizardTest : public ::testing::Test {
 protected:
  // The app is wired up here, before a test draws its first frame, because the members are built
  // first and the harness lambda only runs when a frame is drawn.
  void SetUp() override {
    app.agreement_accepted = true;
    app.setup_wizard_shown = true;
    app.clock = &clock;
    app.config_folder = test::fixed_config_folder(folder());
    // A runtime built from these parts gets the mock adapter, so no test hooks the real mouse or
    // keyboard.
    app.runtime_parts = [] {
      RuntimeParts parts;
      parts.make_platform = [](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
        return std::make_unique<platform::MockAdapter>(platform::MockPlatformOptions{});
      };
      return parts;
    };
    app.setup_form.computer_name = "Desk PC";
  }

  std::filesystem::path folder() const { return dir.path() / "config"; }
  std::filesystem::path settings_file() const { return folder() / "brindlepot.toml"; }
  std::filesystem::path identity_file() const { return folder() / "identity.json"; }
  // Reads the file afresh on every call, so a test can tell a step that was saved from one that
  // only changed in memory.
  DesktopPreferences stored_preferences() const { return DesktopPreferences::load_from_dir(folder(), true); }

  // Settings as a finished first step leaves them, the wizard on `step`.
  void on_step(std::uint64_t step, core::Role role = core::Role::Receiver) {
    // Only memory is changed: neither the settings nor the step is written to disk. Whatever a
    // test later finds in the files was therefore put there by the wizard. The frame at the end
    // lets the wizard enter the step.
    app.settings = core::Config::create("Desk PC", role, core::ScreenArrangement::MacLeft);
    app.preferences.setup_step = step;
    harness.frame();
  }
  void connect(std::string_view peer_name) {
    // Imitates the status a connected runtime would report. Nothing is started, and the wizard
    // sees the link at the next frame.
    app.runtime_status = RuntimeStatus::Running;
    app.link_status.state = net::ConnectionState::Connected;
    app.link_status.peer_device_name = std::string(peer_name);
  }
  // A button's recorded value is its fill colour, which is how the tests tell the main action from
  // a quieter one with the same place in the row.
  bool primary(std::string_view label) const { return harness.find("w", label).value == kPrimaryFill; }
  bool secondary(std::string_view label) const { return harness.find("w", label).value == kSecondaryFill; }

  // Order matters: members are destroyed from the last to the first, so the harness goes before
  // the app it draws, the app before the clock it points to, and the folder last.
  test::TempDir dir;
  test::FakeClock clock;
  DesktopApp app;
  test::ScriptedRuntime runtime{app};
  test::ScriptedDiscovery discovery{app};
  test::UiHarness harness = test::column_harness(700, [this](Ui& ui) { SetupWizard{}.show(app, ui); }, {1400, 2200});
};

TEST_F(SetupWizardTest, ANameOfSpacesStaysOnTheFirstStepWithTheValidationText) {
  app.setup_form.computer_name = "   ";
  harness.frame();
  harness.click("w", "Let’s go");
  // The click sets the error; one more frame is needed before its text can be found among the
  // widgets.
  harness.frame();
  EXPECT_FALSE(app.settings);
  // The validation's own text.
  constexpr std::string_view kEmptyName = "configuration error: device_name must not be empty";
  EXPECT_EQ(app.setup_form.name_error, kEmptyName);
  EXPECT_TRUE(harness.has("w", kEmptyName));
  EXPECT_EQ(app.preferences.setup_step, 0u);
  EXPECT_FALSE(std::filesystem::exists(folder() / "desktop-preferences.json")) << "preferences untouched";
  EXPECT_FALSE(std::filesystem::exists(settings_file()));
  EXPECT_FALSE(std::filesystem::exists(identity_file()));

  // Corrected, the next "Let’s go" clears the error.
  app.setup_form.computer_name = "  Desk PC ";
  // The surrounding spaces are dropped on the way to the settings: "  Desk PC " is stored as "Desk
  // PC".
  harness.click("w", "Let’s go");
  ASSERT_TRUE(app.settings) << app.setup_form.name_error.value_or("");
  EXPECT_EQ(app.settings->device_name, "Desk PC");
  EXPECT_FALSE(app.setup_form.name_error);
}

TEST_F(SetupWizardTest, LetsGoWritesTheSettingsAndTheIdentity) {
  // Both choices differ from what on_step() uses elsewhere or are set explicitly, so the saved
  // role and layout must come from the form: not the source means Receiver.
  app.setup_form.this_is_source = false;
  app.setup_form.arrangement = core::ScreenArrangement::WindowsLeft;
  app.notice = "an older notice";
  harness.frame();
  harness.type_into("w", "##computer-name", " 2");
  EXPECT_EQ(app.setup_form.computer_name, "Desk PC 2");
  harness.click("w", "Let’s go");

  auto loaded = core::Config::load(settings_file());
  ASSERT_TRUE(loaded) << loaded.error().message();
  EXPECT_EQ(loaded->device_name, "Desk PC 2");
  EXPECT_EQ(loaded->role, core::Role::Receiver);
  EXPECT_EQ(loaded->layout, core::ScreenArrangement::WindowsLeft);
  EXPECT_TRUE(loaded->network.enable_discovery);
  EXPECT_GT(loaded->source_revision, 0u);
  // The two revisions are times in milliseconds, and the layout's may equal the source's or be 1
  // greater.
  EXPECT_LE(loaded->layout_revision - loaded->source_revision, 1u) << "one reading of the clock, or two in a row";
  EXPECT_EQ(loaded->source_revision, core::unix_time_ms(clock));
  EXPECT_NE(file_text(identity_file()).find("Desk PC 2"), std::string::npos);
  // Memory and file must agree in full, not just in the fields checked above.
  EXPECT_EQ(app.settings, *loaded);
  EXPECT_FALSE(app.notice);
  EXPECT_EQ(stored_preferences().setup_step, 1u);
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Let Velnor move the pointer"));
}

// Enter in the name field does what "Let’s go" does.
TEST_F(SetupWizardTest, EnterInTheNameFieldMovesOnAsLetsGoDoes) {
  harness.frame();
  harness.type_into("w", "##computer-name", " 3");
  // Typing alone creates nothing; the settings appear only with Enter.
  EXPECT_FALSE(app.settings);
  harness.press(ImGuiKey_Enter);
  ASSERT_TRUE(app.settings) << app.setup_form.name_error.value_or("");
  EXPECT_EQ(app.settings->device_name, "Desk PC 3");
  EXPECT_EQ(stored_preferences().setup_step, 1u);
}

TEST_F(SetupWizardTest, AFolderThatCannotBeMadeStaysOnTheFirstStep) {
  // A plain file cannot have children, so making "blocked/config" under it fails whatever rights
  // the test runs with.
  std::ofstream(dir.path() / "blocked") << "a file where the folder should be";
  app.config_folder = [folder = dir.path() / "blocked" / "config"] {
    return std::expected<std::filesystem::path, AppError>(folder);
  };
  harness.frame();
  harness.click("w", "Let’s go");
  EXPECT_FALSE(app.settings);
  ASSERT_TRUE(app.setup_form.name_error);
  EXPECT_TRUE(app.setup_form.name_error->starts_with("could not create")) << *app.setup_form.name_error;
  EXPECT_EQ(app.preferences.setup_step, 0u);
}

TEST_F(SetupWizardTest, AnIdentityThatCannotBeReadStaysOnTheFirstStep) {
  // This also creates the configuration folder itself, so the missing preferences file below means
  // that nothing was saved, not that there was nowhere to save it.
  std::filesystem::create_directories(identity_file());  // a folder where the file should be
  harness.frame();
  harness.click("w", "Let’s go");
  EXPECT_FALSE(app.settings);
  ASSERT_TRUE(app.setup_form.name_error);
  EXPECT_FALSE(app.setup_form.name_error->empty());
  EXPECT_EQ(app.preferences.setup_step, 0u);
  EXPECT_FALSE(std::filesystem::exists(folder() / "desktop-preferences.json"));
}

// The name is saved with exactly the characters the field kept: the window cannot keep an emoji,
// so the field refuses it and says so, and the rest reaches the file byte for byte.
TEST_F(SetupWizardTest, TheNameIsSavedWithNoCharacterOtherThanTheOnesTyped) {
  app.setup_form.computer_name = "Стол";
  harness.frame();
  // The spaces on both sides of the refused emoji are kept, which is why two stand between the
  // words in the expected name.
  harness.type_into("w", "##computer-name", " 🐱 办公");
  harness.frame();
  EXPECT_EQ(app.setup_form.computer_name, "Стол  办公");
  EXPECT_TRUE(harness.has("w", kRefusedCharacterText));
  harness.click("w", "Let’s go");
  ASSERT_TRUE(app.settings) << app.setup_form.name_error.value_or("");
  EXPECT_NE(file_text(settings_file()).find("device_name = \"Стол  办公\""), std::string::npos)
      << file_text(settings_file());
  EXPECT_EQ(file_text(settings_file()).find("\xEF\xBF\xBD"), std::string::npos) << "no U+FFFD in the file";
}

TEST_F(SetupWizardTest, WithSettingsOnDiskTheFirstStepTouchesNeitherFile) {
  core::Config settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  auto path = config_path(folder());
  ASSERT_TRUE(path);
  ASSERT_TRUE(settings.save(*path));
  // Contents and write time are both recorded, since a rewrite with the same bytes would show only
  // in the time.
  const std::string before = file_text(settings_file());
  const auto written_at = std::filesystem::last_write_time(settings_file());
  app.settings = settings.clone();
  app.setup_form.computer_name = "";  // would fail, were the settings created again

  // Called directly, without the window. Only the preferences may be written: the step moves to 1
  // while the settings file stays as it was and no identity appears.
  advance_setup_step(app, 0);
  EXPECT_EQ(app.preferences.setup_step, 1u);
  EXPECT_EQ(stored_preferences().setup_step, 1u);
  EXPECT_FALSE(app.setup_form.name_error);
  EXPECT_EQ(file_text(settings_file()), before);
  EXPECT_EQ(std::filesystem::last_write_time(settings_file()), written_at);
  EXPECT_FALSE(std::filesystem::exists(identity_file()));
}

TEST_F(SetupWizardTest, FinishCompletesSetupAndShowsHome) {
  app.settings_section = 3;
  // Step 6 is the last. Finishing sets the stored step back to 0 and marks setup complete, so the
  // step number alone does not say whether setup was done.
  on_step(6);
  harness.click("w", "Finish");
  EXPECT_TRUE(app.preferences.setup_complete);
  EXPECT_EQ(app.preferences.setup_step, 0u);
  EXPECT_FALSE(app.setup_wizard_shown);
  EXPECT_EQ(app.settings_section, kNoSettingsSection);
  EXPECT_EQ(stored_preferences(), app.preferences);
}

TEST_F(SetupWizardTest, TheStepShownIsHeldToTheLastAndIsTheFirstWithoutSettings) {
  // A stored step past the end, here 9, is shown as 6 and does not fail. Without settings the
  // stored 4 is ignored, because the later steps need settings to work on.
  on_step(9);
  EXPECT_EQ(current_setup_step(app), 6u);
  EXPECT_TRUE(harness.has("w", "You’re all set"));
  EXPECT_TRUE(harness.has("w", "Done"));

  app.settings.reset();
  app.preferences.setup_step = 4;
  harness.frame();
  EXPECT_EQ(current_setup_step(app), 0u);
  EXPECT_TRUE(harness.has("w", "Let’s link your computers"));
  EXPECT_TRUE(harness.has("w", "Hello"));
}

TEST_F(SetupWizardTest, ReachingConnectWithARunningRuntimeOnlyStartsDiscovery) {
  on_step(1);
  app.runtime_status = RuntimeStatus::Running;
  const core::Instant checked = app.permissions_checked_at;
  // Moves the clock so that a permission check made on entry would leave a different time stamp
  // from the one just read.
  clock.advance(5s);
  app.preferences.setup_step = 2;
  harness.frame();
  EXPECT_EQ(discovery.starts().size(), 1u);
  EXPECT_TRUE(discovery.running());
  EXPECT_TRUE(runtime.starts().empty());
  EXPECT_EQ(app.permissions_checked_at, checked);

  // Stopped, the same entry checks the permissions and starts the runtime.
  app.stop_discovery();
  app.runtime_status = RuntimeStatus::Stopped;
  // Going back to step 1 for a frame makes the next move to step 2 count as a new entry; staying
  // on 2 would not start anything again.
  app.preferences.setup_step = 1;
  harness.frame();
  app.preferences.setup_step = 2;
  harness.frame();
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(app.permissions_checked_at, clock.now());
  EXPECT_EQ(discovery.starts().size(), 2u);
}

TEST_F(SetupWizardTest, BackToAConnectedConnectStepWaitsForContinue) {
  on_step(3);
  connect("Studio Mac");
  harness.click("w", "Back");
  EXPECT_EQ(app.preferences.setup_step, 2u);
  EXPECT_EQ(stored_preferences().setup_step, 2u);
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Connected to Studio Mac"));
  EXPECT_TRUE(primary("Continue"));
  // 5 s is far beyond the 1100 ms after which a step entered forward moves on, so only the way it
  // was reached can be holding it here.
  clock.advance(5s);
  harness.frame(3);
  EXPECT_EQ(app.preferences.setup_step, 2u) << "a step reached by Back never advances by itself";

  harness.click("w", "Continue");
  EXPECT_EQ(app.preferences.setup_step, 3u);
}

TEST_F(SetupWizardTest, AConnectStepEnteredForwardAdvancesAfterTheDelay) {
  // Step 1 is drawn first so that step 2 is reached going forward. At 1099 ms the wizard still
  // waits, and at exactly 1100 ms it moves on.
  on_step(1);
  connect("Studio Mac");
  app.preferences.setup_step = 2;
  harness.frame();
  clock.advance(1099ms);
  harness.frame();
  EXPECT_EQ(app.preferences.setup_step, 2u);
  clock.advance(1ms);
  harness.frame();
  EXPECT_EQ(app.preferences.setup_step, 3u);
}

TEST_F(SetupWizardTest, WithoutTheLinkTheConnectStepSearches) {
  on_step(2);
  EXPECT_TRUE(harness.has("w", "searching-radar"));
  EXPECT_FLOAT_EQ(harness.find("w", "searching-radar").rect.height(), 120);
  EXPECT_TRUE(secondary("Skip"));
}

TEST_F(SetupWizardTest, TheMouseMovedLastChoosesTheInputSource) {
  struct Case {
    const char* name;
    core::Role role_before;
    // Ages count back from now, so the smaller one is the later movement: 1000 ms here against 200
    // ms there makes the other computer the source and this one the Receiver. A tie goes to this
    // computer, and 1500 ms is too old to count.
    std::optional<core::Duration> local_age;
    std::optional<core::Duration> peer_age;
    core::Role role_after;
  };
  const Case cases[] = {
      {"only here", core::Role::Receiver, 100ms, std::nullopt, core::Role::Controller},
      {"only there", core::Role::Controller, std::nullopt, 100ms, core::Role::Receiver},
      {"there later", core::Role::Controller, 1000ms, 200ms, core::Role::Receiver},
      {"here later", core::Role::Receiver, 200ms, 1000ms, core::Role::Controller},
      {"equal stamps", core::Role::Receiver, 300ms, 300ms, core::Role::Controller},
      {"here too old", core::Role::Receiver, 1500ms, std::nullopt, core::Role::Receiver},
      {"already the source", core::Role::Controller, 100ms, std::nullopt, core::Role::Controller},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Successive cases come only 2 s apart, inside the 2500 ms hold-off between switches, so
    // nothing of an earlier switch may carry over.
    app.wizard_progress = {};
    on_step(3, c.role_before);
    connect("Studio Mac");
    clock.advance(2s);
    const core::Instant now = clock.now();
    app.snapshot_times.local_activity_at = c.local_age ? std::optional(now - *c.local_age) : std::nullopt;
    app.snapshot_times.peer_activity_at = c.peer_age ? std::optional(now - *c.peer_age) : std::nullopt;
    harness.frame();
    EXPECT_EQ(app.settings->role, c.role_after);
    // The file is read only after a switch, because on_step() does not save. In "here too old",
    // for example, it still holds the Controller role saved by an earlier case.
    if (c.role_after != c.role_before) {
      auto saved = core::Config::load(settings_file());
      ASSERT_TRUE(saved);
      EXPECT_EQ(saved->role, c.role_after);
      EXPECT_EQ(saved->source_revision, core::unix_time_ms(clock));
    }
  }
}

TEST_F(SetupWizardTest, TheInputSourceChangesAtMostOnceIn2500Milliseconds) {
  on_step(3);
  connect("Studio Mac");
  clock.advance(100ms);
  app.snapshot_times.local_activity_at = clock.now();
  harness.frame();
  ASSERT_EQ(app.settings->role, core::Role::Controller);
  EXPECT_TRUE(harness.has("w", "Using the Windows PC’s mouse and keyboard"));
  EXPECT_TRUE(primary("Continue"));
  // Counted after the first switch, so that its own restart of the runtime is not taken for a
  // second one.
  const std::size_t starts = runtime.starts().size();

  // The save restarted the runtime; the next snapshot says connected again.
  connect("Studio Mac");
  // The hold-off includes its last millisecond: at 2500 ms fresh movement on the other computer is
  // ignored, and at 2501 ms it switches the role and restarts the runtime once more.
  clock.advance(2500ms);
  app.snapshot_times.peer_activity_at = clock.now();
  harness.frame();
  EXPECT_EQ(app.settings->role, core::Role::Controller) << "within the hold-off";
  EXPECT_EQ(runtime.starts().size(), starts);

  clock.advance(1ms);
  app.snapshot_times.peer_activity_at = clock.now();
  harness.frame();
  EXPECT_EQ(app.settings->role, core::Role::Receiver);
  EXPECT_EQ(runtime.starts().size(), starts + 1);
}

TEST_F(SetupWizardTest, NeitherAPauseNorAMissingLinkChangesTheInputSource) {
  on_step(3);
  clock.advance(100ms);
  app.snapshot_times.local_activity_at = clock.now();
  harness.frame();
  // The movement is noted even without a link; only the change of role waits for one.
  EXPECT_TRUE(app.wizard_progress.mouse_seen);
  EXPECT_EQ(app.settings->role, core::Role::Receiver) << "not connected";

  connect("Studio Mac");
  // The clock has not moved since the activity, so with the link now up the pause alone keeps the
  // role from changing.
  app.pause_reason = "The screen is locked.";
  harness.frame();
  EXPECT_EQ(app.settings->role, core::Role::Receiver) << "paused";
  EXPECT_TRUE(harness.has("w", "Sharing paused for safety"));
}

TEST_F(SetupWizardTest, APushAgainstTheOuterEdgeFlipsTheSidesOncePerVisit) {
  on_step(4);
  EXPECT_TRUE(secondary("Skip"));
  EXPECT_FALSE(harness.has("w", "Continue"));
  // on_step() begins with MacLeft, so a push at the outer edge gives WindowsLeft. The flag stays
  // set for the frames that follow, and a flip on each of them would swing the layout back and
  // forth.
  app.test_drive_progress.pushed_opposite_edge = true;
  harness.frame();
  EXPECT_EQ(app.settings->layout, core::ScreenArrangement::WindowsLeft);
  auto saved = core::Config::load(settings_file());
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->layout, core::ScreenArrangement::WindowsLeft);
  EXPECT_EQ(saved->layout_revision, core::unix_time_ms(clock));
  EXPECT_TRUE(harness.has("w", "Flipped the sides to match your desk. Try again."));

  // Later snapshots still carrying the push do not flip back.
  harness.frame(3);
  EXPECT_EQ(app.settings->layout, core::ScreenArrangement::WindowsLeft);

  app.test_drive_progress.crossed_over = true;
  harness.frame();
  EXPECT_TRUE(harness.has("w", "You crossed over"));
  EXPECT_TRUE(primary("Continue"));
  EXPECT_FALSE(harness.has("w", "Skip"));
}

TEST_F(SetupWizardTest, SwapSidesIsDisabledWhilePaused) {
  on_step(4);
  // The swap works while sharing runs, which shows that the pause is what disables the button
  // afterwards.
  harness.click("w", "\uE0A0  Swap sides");
  EXPECT_EQ(app.settings->layout, core::ScreenArrangement::WindowsLeft);
  app.pause_reason = "The screen is locked.";
  harness.frame();
  EXPECT_FALSE(harness.find("w", "\uE0A0  Swap sides").enabled);
}

TEST_F(SetupWizardTest, EnteringTheTestDriveResetsItsTicks) {
  on_step(4);
  // Ticks left from an earlier visit must not count. They are set while step 4 is still the drawn
  // step, so the frame that enters step 5 has something to clear.
  app.test_drive_progress = {.crossed_over = true, .came_back = true, .clicked_across = true};
  app.preferences.setup_step = 5;
  harness.frame();
  EXPECT_EQ(app.test_drive_progress, TestDriveProgress{});
  bool reset_sent = false;
  // Empties the queue instead of looking at one command, since others may stand before or after
  // the reset. The runtime has to be told as well as the app's own copy cleared.
  while (auto command = runtime.commands().try_recv()) {
    reset_sent = reset_sent || std::holds_alternative<RuntimeCommand::TestDriveReset>(command->value);
  }
  EXPECT_TRUE(reset_sent);
}

TEST_F(SetupWizardTest, WithClipboardSharingOffThreeTicksCompleteTheChecklist) {
  app.settings = core::Config::create("Desk PC", core::Role::Receiver, core::ScreenArrangement::MacLeft);
  // Switched off before the first frame, which is why on_step() is not used. The clipboard row
  // then counts as done from the start: 1 of 4 rows gives 0.25.
  app.settings->clipboard.enabled = false;
  app.preferences.setup_step = 5;
  harness.frame();
  EXPECT_TRUE(harness.has("w", "\uE198  Clipboard sharing is off: nothing to test"));
  EXPECT_EQ(harness.find("w", "test-drive-progress").value, std::to_string(0.25f));
  EXPECT_TRUE(secondary("Skip"));

  // Set after the entry frame, which would have cleared them. These four flags finish the other
  // three rows, bringing the bar to 4 of 4.
  app.test_drive_progress = {.crossed_over = true, .came_back = true, .clicked_across = true, .backspace_held = true};
  harness.frame();
  EXPECT_EQ(harness.find("w", "test-drive-progress").value, std::to_string(1.0f));
  EXPECT_TRUE(harness.has("w", "Nice driving!"));
  EXPECT_TRUE(primary("Continue"));
}

TEST_F(SetupWizardTest, WithoutSettingsTheClipboardRowHasNothingToTest) {
  // Row 3 is the clipboard row. Missing settings are treated like sharing switched off, so the row
  // is done; newly created settings have sharing on and leave it open.
  const auto items = test_drive_items(app);
  EXPECT_EQ(items[3].title, "\uE198  Clipboard sharing is off: nothing to test");
  EXPECT_TRUE(items[3].done);
  app.settings = core::Config::create("Desk PC", core::Role::Receiver, core::ScreenArrangement::MacLeft);
  EXPECT_EQ(test_drive_items(app)[3].title, "\uE198  Copy text on one, paste on the other");
  EXPECT_FALSE(test_drive_items(app)[3].done);
}

TEST_F(SetupWizardTest, TheNavigationRowFitsTheStep) {
  harness.frame();
  EXPECT_TRUE(primary("Let’s go"));
  EXPECT_FALSE(harness.has("w", "Back"));
  EXPECT_FALSE(harness.has("w", "Finish later"));

  on_step(6);
  EXPECT_TRUE(secondary("Back"));
  EXPECT_TRUE(primary("Finish"));
  EXPECT_FALSE(harness.has("w", "Finish later"));

  on_step(3);
  EXPECT_TRUE(secondary("Skip")) << "no mouse seen yet";
  // The click has to save the step, since on_step() set it only in memory. The wizard closes but
  // can resume at step 3.
  harness.click("w", "Finish later");
  EXPECT_FALSE(app.setup_wizard_shown);
  EXPECT_EQ(stored_preferences().setup_step, 3u);
}

// A permission that is not granted brings the whole input access card: its title, explanation,
// rows and advice, as the home page shows it; and the header's right side stays empty on every step.
TEST_F(SetupWizardTest, ThePermissionsStepShowsTheWholeInputAccessCard) {
  on_step(1);
  // Unknown is enough to bring up the card; the permission need not be denied. The list is set
  // after on_step() has drawn the step, and the next frame shows it.
  app.permissions = {{platform::PermissionKind::LowLevelHooks, platform::PermissionState::Unknown, ""}};
  harness.frame();
  for (const char* text : {"Allow Windows input access", "Allow Velnor to see and move your mouse and keyboard.",
                           "Input access", "Needs attention", "Check again"}) {
    EXPECT_TRUE(harness.has("w", text)) << text;
  }
  EXPECT_TRUE(harness.has("w", "permission-card"));
  for (const char* badge : {"OFF", "STARTING", "PAUSED", "ATTENTION", "Settings"}) {
    EXPECT_FALSE(harness.has("w", badge)) << badge;
  }
}

TEST_F(SetupWizardTest, BackFromThePermissionsStepStoresTheFirst) {
  on_step(1);
  app.permissions = {{platform::PermissionKind::LowLevelHooks, platform::PermissionState::Denied, ""}};
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Open Settings"));
  EXPECT_TRUE(harness.has("w", "Check again"));
  EXPECT_TRUE(secondary("Skip"));
  // Going back keeps the settings, so the first step then shows that they are kept and offers no
  // name field.
  harness.click("w", "Back");
  EXPECT_EQ(stored_preferences().setup_step, 0u);
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Your pairing and settings are kept."));
  EXPECT_FALSE(harness.has("w", "##computer-name"));
}

}  // namespace
}  // namespace brindlepot::app
