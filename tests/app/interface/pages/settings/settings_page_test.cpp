/*
 * Checks the settings sections one at a time by drawing them in a column and comparing three
 * things after a click: the widgets, the app's fields and the files on disk. The main fixture
 * replaces time, system services, runtime and discovery with fakes, so a saved change can be
 * traced to its revision, its file and the runtime restart it causes. Its drawing function reads
 * the fixture's section field on each frame, so a test switches sections by assigning the field
 * and drawing again. The remaining tests check pure helpers for summaries and tile sizes, or small
 * widgets that need no fixture.
 */
#include "app/interface/pages/settings/settings_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "app/interface/kit/ui.h"
#include "app/interface/pages/settings/settings_section_widgets.h"
#include "app/interface/pages/settings/support_rows.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/legal_viewers.h"
#include "app/paths/config_folder.h"
#include "app/support/diagnostics_archive.h"
#include "app/support/feedback_test_support.h"
#include "core/base/unix_time.h"
#include "core/deployment.h"
#include "support/fake_clock.h"
#include "support/fake_os_services.h"
#include "support/scripted_discovery.h"
#include "support/scripted_runtime.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using State = UpdateStatus::State;

// The labels include the icon character and the two spaces that the drawn buttons carry in front
// of their words.
constexpr std::string_view kCheckForUpdates = "\uE036  Check for updates";
constexpr std::string_view kExportDiagnostics = "\uE958  Export diagnostics";
constexpr std::string_view kSharedBadge = "Applies to both computers";

// Needed where one label occurs more than once, such as "Edit" on both keyboard cards. The result
// keeps the recorded order, so an index picks a card, and it holds copies that stay valid after
// later frames.
std::vector<WidgetRecord> all_of(const test::UiHarness& harness, std::string_view label) {
  std::vector<WidgetRecord> found;
  for (const WidgetRecord& widget : harness.widgets()) {
    if (widget.window == "w" && widget.label == label) found.push_back(widget);
  }
  return found;
}

// Fills the first slots with the same action, since only the number of assigned slots matters
// here. The count must not exceed the number of slots, as nothing checks it.
core::KeyboardProfile profile_with(bool enabled, std::size_t actions) {
  core::KeyboardProfile profile;
  profile.enabled = enabled;
  for (std::size_t slot = 0; slot < actions; ++slot) profile.slots[slot].action = core::KeyboardAction::Mute;
  return profile;
}

// Settings and the agreement in place, the runtime and discovery scripted, the system faked and
// time on a fake clock; `section` is what the page shows.
class SettingsPageTest : public ::testing::Test {
 protected:
  // The body runs after all members are built, so it can hand the app pointers to the clock and to
  // the fakes.
  SettingsPageTest() {
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
    app.agreement_accepted = true;
    app.clock = &clock;
    // The path is captured by value and always succeeds; tests of failure replace this function.
    app.config_folder = [folder = dir.path() / "config"] {
      return std::expected<std::filesystem::path, AppError>(folder);
    };
    app.system_services = fakes.lookup();
  }

  // The section is read when a frame is drawn, not when the harness is made, so one harness can
  // show several sections in turn. The width and display are fixed for the harness's life.
  test::UiHarness page(float width = 700, Point display = {1400, 1200}) {
    return test::column_harness(width, [this](Ui& ui) { show_settings_section(app, ui, section); }, display);
  }

  // Loads the file afresh on each call, so it shows what was really written. A missing file and an
  // unreadable one both give an empty result, which is how tests prove that nothing was saved.
  std::optional<core::Config> saved() const {
    auto loaded = core::Config::load(dir.path() / "config" / "brindlepot.toml");
    if (!loaded) return std::nullopt;
    return std::move(*loaded);
  }

  test::TempDir dir;
  // Microseconds since 1970. Revisions are in milliseconds, so the last three digits drop off and
  // a change made at this moment gets 1'750'000'000'123.
  test::FakeClock clock{1'750'000'000'123'456};
  test::FakeOsServices fakes;
  DesktopApp app;
  // Both take the app by reference and are therefore declared after it, as the harnesses made by
  // page() are local to the tests and go first.
  test::ScriptedRuntime runtime{app};
  test::ScriptedDiscovery discovery{app};
  SettingsSection section = SettingsSection::Screens;
};

// Goes through all the sections, because each one would otherwise read settings that are not
// there. The hint must be the only thing drawn, not an addition to the usual controls.
TEST_F(SettingsPageTest, WithoutSettingsOnlyAsksToFinishSetup) {
  app.settings.reset();
  for (const SettingsSection shown : kSettingsSections) {
    section = shown;
    auto harness = page();
    harness.frame();
    std::vector<std::string> labels;
    for (const WidgetRecord& widget : harness.widgets()) {
      // The window itself is recorded as a widget as well, so it is left out before the labels are
      // compared.
      if (widget.kind != WidgetKind::Window) labels.push_back(widget.label);
    }
    EXPECT_EQ(labels, std::vector<std::string>{"Finish setup first."}) << settings_section_title(shown);
  }
}

// Until a peer reports its platform, the other computer is called a Mac. One harness visits four
// sections to show that they agree on that, and then a known platform replaces the assumption.
TEST_F(SettingsPageTest, WithoutAPeerTheOtherComputerIsAMacEverywhere) {
  // Choosing a microphone on the other computer makes the dictation section spell out that
  // computer's name.
  app.settings->dictation.microphone = core::MicrophoneChoice{core::MicrophoneComputer::Other, "USB Mic"};
  auto harness = page();

  section = SettingsSection::Screens;
  harness.frame();
  EXPECT_EQ(all_of(harness, "Mac").size(), 1u);
  EXPECT_EQ(all_of(harness, "Windows PC").size(), 1u);

  section = SettingsSection::MouseAndKeyboard;
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Mac\u2019s mouse & keyboard"));
  EXPECT_TRUE(harness.has("w", "Windows PC\u2019s mouse & keyboard"));

  section = SettingsSection::KeyboardShortcuts;
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Mac"));
  EXPECT_TRUE(harness.has("w", "Connect the other computer to edit it"));
  const auto edits = all_of(harness, "Edit");
  // The first card is this computer's keyboard and the second the other one's, which cannot be
  // edited before its profile has arrived.
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_TRUE(edits[0].enabled);
  EXPECT_FALSE(edits[1].enabled) << "no profile of the other keyboard yet";
  // Clicks the centre of the second button by position, since its label would not tell the two
  // apart. The button is disabled, so the editor must stay closed.
  harness.click_at({(edits[1].rect.min.x + edits[1].rect.max.x) / 2, (edits[1].rect.min.y + edits[1].rect.max.y) / 2});
  EXPECT_FALSE(app.keyboard_editor.open);

  section = SettingsSection::Dictation;
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Mac \u00B7 USB Mic"));

  // A Windows peer is a second "Windows PC".
  app.link_status.peer_platform = core::Platform::Windows;
  section = SettingsSection::Screens;
  harness.frame();
  EXPECT_EQ(all_of(harness, "Windows PC").size(), 2u);
  EXPECT_FALSE(harness.has("w", "Mac"));
}

// The role starts as Controller, so card 0 is already selected. Choosing it again must not raise a
// revision, write a file or restart the runtime; card 1 then shows that a real change does all
// three.
TEST_F(SettingsPageTest, AClickOnTheSelectedComputerCardWritesNothing) {
  section = SettingsSection::MouseAndKeyboard;
  auto harness = page();
  harness.frame();
  harness.click("w", "input-source-card 0");
  EXPECT_EQ(app.settings->role, core::Role::Controller);
  EXPECT_EQ(app.settings->source_revision, 0u);
  EXPECT_FALSE(saved());
  EXPECT_TRUE(runtime.starts().empty());

  harness.click("w", "input-source-card 1");
  EXPECT_EQ(app.settings->role, core::Role::Receiver);
  // The clock's 1'750'000'000'123'456 microseconds, cut to milliseconds.
  EXPECT_EQ(app.settings->source_revision, 1'750'000'000'123u);
  ASSERT_TRUE(saved());
  EXPECT_EQ(saved()->role, core::Role::Receiver);
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(app.notice, "Your settings were saved.");
}

// A swap back is a change of its own, not an undo: the layout returns to the original, but the
// revision must still grow, so that the second choice is the newer one.
TEST_F(SettingsPageTest, SwappingSidesTwiceRestoresTheLayoutWithTwoNewerRevisionsAndTwoSaves) {
  auto harness = page();
  harness.frame();
  harness.click("w", "Swap sides");
  EXPECT_EQ(app.settings->layout, core::ScreenArrangement::WindowsLeft);
  const std::uint64_t first = app.settings->layout_revision;
  EXPECT_EQ(first, 1'750'000'000'123u);
  ASSERT_TRUE(saved());
  EXPECT_EQ(saved()->layout, core::ScreenArrangement::WindowsLeft);

  // Moves the clock's millisecond value from ...123 to ...128, so the second swap does not happen
  // at the same stamp as the first.
  clock.advance(5ms);
  harness.click("w", "Swap sides");
  EXPECT_EQ(app.settings->layout, core::ScreenArrangement::MacLeft);
  EXPECT_GT(app.settings->layout_revision, first);
  // Memory and file are compared after the second swap too, because a save that happened only once
  // would leave WindowsLeft on disk.
  EXPECT_EQ(saved()->layout, core::ScreenArrangement::MacLeft);
  EXPECT_EQ(saved()->layout_revision, app.settings->layout_revision);
  EXPECT_EQ(runtime.starts().size(), 2u) << "each save restarts the runtime";
}

// A pause has to block changes in three different sections. The controls are clicked although
// disabled, and then layout, role, clipboard, file and runtime starts must all be as before.
TEST_F(SettingsPageTest, DuringASafetyPauseSharedSettingsAreDisabledAndChangesDropped) {
  app.pause_reason = "The screen is locked.";
  auto harness = page();
  harness.frame();
  EXPECT_FALSE(harness.find("w", "Swap sides").enabled);
  harness.click("w", "Swap sides");

  section = SettingsSection::MouseAndKeyboard;
  harness.frame();
  harness.click("w", "input-source-card 1");

  section = SettingsSection::Clipboard;
  harness.frame();
  EXPECT_FALSE(harness.find("w", "Share copied text between both computers").enabled);
  harness.click("w", "Share copied text between both computers");

  EXPECT_EQ(app.settings->layout, core::ScreenArrangement::MacLeft);
  EXPECT_EQ(app.settings->role, core::Role::Controller);
  EXPECT_TRUE(app.settings->clipboard.enabled);
  // The revisions are unsigned and start at 0, so a sum of 0 shows in one check that none of the
  // three was raised.
  EXPECT_EQ(app.settings->layout_revision + app.settings->source_revision + app.settings->shared_revision, 0u);
  EXPECT_FALSE(saved());
  EXPECT_TRUE(runtime.starts().empty());

  app.pause_reason.reset();
  // The control was last drawn as disabled, so a frame is needed after the pause ends before a
  // click can work. The same click now goes through, which shows that the pause alone was holding
  // it back.
  harness.frame();
  harness.click("w", "Share copied text between both computers");
  EXPECT_FALSE(app.settings->clipboard.enabled);
  EXPECT_EQ(app.settings->shared_revision, 1'750'000'000'123u);
  ASSERT_TRUE(saved());
  EXPECT_FALSE(saved()->clipboard.enabled);
}

// No profile at all means that the other keyboard is unknown, which reads differently from one
// that is not set up. Assigned slots count only while the profile is enabled, so 3 slots in a
// disabled profile read the same as 0 in an enabled one.
TEST(ProfileSummary, CountsAssignedSlotsOfAnEnabledProfile) {
  EXPECT_EQ(profile_summary(std::nullopt), "Connect the other computer to edit it");
  EXPECT_EQ(profile_summary(profile_with(false, 3)), "Not set up");
  EXPECT_EQ(profile_summary(profile_with(true, 0)), "Not set up");
  EXPECT_EQ(profile_summary(profile_with(true, 3)), "3 keys set");
  EXPECT_EQ(profile_summary(profile_with(true, 12)), "12 keys set");
}

TEST_F(SettingsPageTest, KeyboardCardsSummariseBothProfilesAndEditOpensTheChosenOne) {
  section = SettingsSection::KeyboardShortcuts;
  // Two slots are assigned but the profile is off, so this card must say "Not set up" and not "2
  // keys set".
  app.settings->keyboard = profile_with(false, 2);
  app.peer_profile = profile_with(true, 3);
  app.link_status.peer_platform = core::Platform::Macos;
  auto harness = page();
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Not set up"));
  EXPECT_TRUE(harness.has("w", "3 keys set"));

  const auto edits = all_of(harness, "Edit");
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_TRUE(edits[1].enabled);
  harness.click_at({(edits[1].rect.min.x + edits[1].rect.max.x) / 2, (edits[1].rect.min.y + edits[1].rect.max.y) / 2});
  EXPECT_TRUE(app.keyboard_editor.open);
  EXPECT_TRUE(app.keyboard_editor.editing_other) << "the other keyboard is shown at once";
  // The editor works on a copy of the chosen profile, so the peer's profile and this computer's
  // settings stay as they are while it is open.
  EXPECT_EQ(app.keyboard_editor.working, *app.peer_profile);
  EXPECT_EQ(app.keyboard_editor.this_label, "PC");
  EXPECT_EQ(app.keyboard_editor.other_label, "Mac");

  // A click by label takes the first "Edit", which belongs to this computer. The editor must
  // switch over and load the other profile, even though it was already open.
  harness.click("w", "Edit");
  EXPECT_FALSE(app.keyboard_editor.editing_other);
  EXPECT_EQ(app.keyboard_editor.working, app.settings->keyboard);
}

// Slots count from 0 and keys from 1, so slot 6 is F7. Slot 9 also dictates but comes later and is
// not mentioned.
TEST_F(SettingsPageTest, TheDictateKeyIsTheFirstDictateSlotOrAHint) {
  section = SettingsSection::Dictation;
  app.settings->keyboard.slots[6].action = core::KeyboardAction::Dictate;
  app.settings->keyboard.slots[9].action = core::KeyboardAction::Dictate;
  app.settings->dictation.model = core::DictationQuality::Accurate;
  auto harness = page();
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Hold F7"));
  EXPECT_TRUE(harness.has("w", "Not chosen yet"));
  EXPECT_TRUE(harness.has("w", "More accurate \u00B7 488 MB"));
  EXPECT_TRUE(harness.has("w", "dictation-summary"));

  // Both slots have to be cleared to reach the hint; with only slot 6 empty, slot 9 would still
  // hold a Dictate action.
  app.settings->keyboard.slots[6].action.reset();
  app.settings->keyboard.slots[9].action.reset();
  app.settings->dictation.model = core::DictationQuality::Balanced;
  app.settings->dictation.microphone = core::MicrophoneChoice{core::MicrophoneComputer::This, "Headset"};
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Not assigned: add Dictate in Keyboard shortcuts"));
  EXPECT_TRUE(harness.has("w", "Windows PC \u00B7 Headset"));
  EXPECT_TRUE(harness.has("w", "Balanced \u00B7 148 MB"));

  harness.click("w", "\uE326  Change microphone or download the model");
  EXPECT_TRUE(app.dictation_window.open);
  // The window starts from the current dictation settings, so opening it changes nothing by
  // itself.
  EXPECT_EQ(app.dictation_window.edited, app.settings->dictation);
}

// Checking is offered only when the updater is at rest: not while it works and not when updates
// are turned off. The row repaints during checking and downloading to follow their progress, but
// not during the installation.
TEST_F(SettingsPageTest, TheUpdateRowFollowsTheUpdaterAndRepaintsWhileItWorks) {
  section = SettingsSection::About;
  Manifest manifest;
  manifest.version = "0.1.50";
  const struct {
    UpdateStatus status;
    std::string text;
    bool offered;
    bool repaints;
  } cases[] = {
      {UpdateStatus::of(State::Disabled), "Updates are turned off in this build.", false, false},
      {UpdateStatus::of(State::Idle), "Velnor checks for updates every few hours.", true, false},
      {UpdateStatus::of(State::Checking), "Checking for updates\u2026", false, true},
      {UpdateStatus::of(State::UpToDate), "You have the latest version.", true, false},
      {UpdateStatus::available(manifest), "Velnor 0.1.50 is ready (see the top of Home).", true, false},
      {UpdateStatus::downloading(42), "Downloading the update\u2026 42%", false, true},
      {UpdateStatus::of(State::Installing), "Installing the update\u2026", false, false},
      {UpdateStatus::failed("the signature did not match"),
       "Couldn\u2019t check for updates: the signature did not match", true, false},
  };
  auto harness = page();
  for (const auto& c : cases) {
    // Sets the status directly, so the table covers the states without a download or a wait.
    app.updater.set_status(c.status);
    harness.frame();
    EXPECT_TRUE(harness.has("w", c.text)) << c.text;
    EXPECT_EQ(harness.find("w", kCheckForUpdates).enabled, c.offered) << c.text;
    const auto repaint = harness.ui().repaint_after();
    // Only a request of exactly 0.25 seconds counts as the row's own repaint; no request, or one
    // with another delay, counts as none.
    EXPECT_EQ(repaint.has_value() && *repaint == 0.25, c.repaints) << c.text;
  }
}

// The notice names the folder the file went to, so the user finds it where it is.
TEST_F(SettingsPageTest, AnExportNamesTheFolderItWasSavedToAndIsRevealed) {
  section = SettingsSection::General;
  // The name comes from the time in whole seconds, here 1'750'000'000. The fake clock stands
  // still, so the export builds the same name later.
  const std::string name = diagnostics_file_name(clock.unix_micros() / 1'000'000);
  const struct {
    const char* folder;
    // A pointer to the member that holds the folder, so one loop can fill a different one in each
    // round.
    std::optional<std::filesystem::path> test::ChosenFolders::*slot;
    const char* words;
  } cases[] = {
      {"Desktop", &test::ChosenFolders::desktop_folder, "your Desktop"},
      {"Downloads", &test::ChosenFolders::downloads_folder, "your Downloads folder"},
      {"home", &test::ChosenFolders::home_folder, "your home folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // Empties all three folders and the list of revealed files first. Otherwise a folder left from
    // an earlier round could be chosen in place of the one being tested.
    fakes.folders->desktop_folder.reset();
    fakes.folders->downloads_folder.reset();
    fakes.folders->home_folder.reset();
    fakes.revealer->revealed.clear();
    const auto folder = dir.path() / c.folder;
    std::filesystem::create_directories(folder);
    (*fakes.folders).*(c.slot) = folder;
    auto harness = page();
    harness.frame();
    harness.click("w", kExportDiagnostics);
    EXPECT_EQ(app.notice, "Saved " + name + " to " + c.words + ". Attach it to your bug report.");
    EXPECT_TRUE(std::filesystem::exists(folder / name));
    // Exactly one entry is expected: the exported file itself, not just its folder.
    EXPECT_EQ(fakes.revealer->revealed, std::vector<std::filesystem::path>{folder / name});
  }
}

// Covers two failures in a row: the configuration folder cannot be had, and then it can but no
// folder is available to save in.
TEST_F(SettingsPageTest, AFailedExportShowsTheWholeErrorChain) {
  section = SettingsSection::General;
  const AppError refused("could not create /nowhere", std::make_error_code(std::errc::permission_denied));
  app.config_folder = [refused] { return std::expected<std::filesystem::path, AppError>(std::unexpected(refused)); };
  auto harness = page();
  harness.frame();
  harness.click("w", kExportDiagnostics);
  // Makes sure that the error really has a cause behind it; with a single link, the full message
  // would not prove that the whole chain is shown.
  ASSERT_GT(refused.chain().size(), 1u);
  EXPECT_EQ(app.notice, "Couldn\u2019t save the diagnostics: " + refused.full_message());

  // No folder to save in at all.
  app.config_folder = [folder = dir.path() / "config"] {
    return std::expected<std::filesystem::path, AppError>(folder);
  };
  // The configuration folder works again, but the test has set none of the desktop, downloads and
  // home folders. The export must say so and reveal nothing.
  harness.click("w", kExportDiagnostics);
  EXPECT_EQ(app.notice, "Couldn\u2019t save the diagnostics: " + std::string(kNoExportFolderText));
  EXPECT_TRUE(fakes.revealer->revealed.empty());
}

// Turning sharing on and off must change the runtime at once, and running setup again must also
// forget the earlier progress, in memory and in the preferences file.
TEST_F(SettingsPageTest, GeneralTurnsSharingOffAndOnAndRunsSetupAgain) {
  section = SettingsSection::General;
  auto harness = page();
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Desk PC"));
  harness.click("w", "Turn on");
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Starting);
  // The row has to be drawn again with the new status before it offers "Turn off".
  harness.frame();
  harness.click("w", "Turn off");
  EXPECT_EQ(app.runtime_status, RuntimeStatus::Stopped);
  EXPECT_FALSE(app.runtime.has_value());

  // The harness draws General because of the fixture's own field. The app's field is set as well,
  // so that its return to kNoSettingsSection can be seen; the finished setup at step 4 below
  // serves the same purpose.
  app.settings_section = stored_byte(SettingsSection::General);
  app.preferences.setup_complete = true;
  app.preferences.setup_step = 4;
  harness.frame();
  harness.click("w", "Run setup again");
  EXPECT_TRUE(app.setup_wizard_shown);
  EXPECT_EQ(app.settings_section, kNoSettingsSection);
  EXPECT_FALSE(app.preferences.setup_complete);
  EXPECT_EQ(app.preferences.setup_step, 0u);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "config" / "desktop-preferences.json"));
}

// Walks the send button through its states: disabled for an empty or blank message, enabled with
// text, disabled while sending, and finally a failure that leaves the text in place.
TEST_F(SettingsPageTest, TheFeedbackFormSendsOnlyAMessageAndShowsSendingAndFailures) {
  section = SettingsSection::SendFeedback;
  test::HeldThreads held;
  FeedbackParts parts;
  parts.spawn_thread = held.spawner();
  app.feedback = FeedbackForm(std::move(parts));
  auto harness = page();
  harness.frame();
  EXPECT_FALSE(harness.find("w", "Send feedback").enabled);
  harness.type_into("w", "feedback-message", "   ");
  EXPECT_FALSE(harness.find("w", "Send feedback").enabled) << "a blank message";
  harness.type_into("w", "feedback-message", "It stops");
  EXPECT_TRUE(harness.find("w", "Send feedback").enabled);
  harness.click("w", "Send feedback");
  // The thread's body is held and never run in this test, so the form stays in the sending state
  // for as long as the checks need it.
  ASSERT_EQ(held.bodies.size(), 1u);
  harness.frame();
  EXPECT_FALSE(harness.find("w", "Sending\u2026").enabled);
  EXPECT_TRUE(harness.has("w", "feedback-spinner"));
  ASSERT_TRUE(harness.ui().repaint_after());

  FeedbackParts refusing;
  // Refuses to start a thread, so sending fails at once without touching the network.
  refusing.spawn_thread = [](std::string, std::move_only_function<void()>) -> std::expected<core::NamedThread, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  app.feedback = FeedbackForm(std::move(refusing));
  // The new form begins empty, and without a message its button could not be clicked.
  app.feedback.message = "It stops";
  harness.frame();
  harness.click("w", "Send feedback");
  harness.frame();
  const std::string failure = app.feedback.status().text();
  EXPECT_TRUE(harness.has("w", "Couldn\u2019t send: " + failure)) << failure;
  EXPECT_FALSE(harness.has("w", "feedback-spinner"));
  EXPECT_EQ(app.feedback.message, "It stops") << "the form keeps its contents";
}

// The host in the note is taken from the form's own endpoint, so the text names the place the
// message really goes to. The link goes to a fake browser that only records the address.
TEST_F(SettingsPageTest, TheNoteNamesTheFeedbackHostAndPrivacyOpensTheBrowser) {
  section = SettingsSection::SendFeedback;
  auto harness = page();
  harness.frame();
  EXPECT_TRUE(harness.has("w", "Sent securely to " + app.feedback.endpoint().host +
                                   ". Prefer email? Write to " + std::string(core::kSupportAddress) + "."));
  harness.click("w", "Privacy");
  EXPECT_EQ(fakes.browser->opened, std::vector<std::string>{std::string(core::kPrivacyAddress)});
}

// The note wraps in the room the link leaves, so "Privacy" stays inside the column at any width.
TEST_F(SettingsPageTest, ThePrivacyLinkStaysInsideTheColumn) {
  // Tries a narrow, a middle and a wide column, since the note wraps differently in each.
  section = SettingsSection::SendFeedback;
  for (const float width : {300.0f, 506.0f, 700.0f}) {
    auto harness = page(width);
    harness.frame();
    const std::string note = feedback_note_text(app.feedback.endpoint().host);
    const Rect link = harness.find("w", "Privacy").rect;
    const Rect text = harness.find("w", note).rect;
    // The half point allows for rounding of positions. The next check keeps the wrapped note from
    // running under the link.
    EXPECT_LE(link.max.x, text.min.x + width + 0.5f) << width;
    EXPECT_LE(text.max.x, link.min.x) << width;
  }
}

// Opens both texts together and scrolls one. If they shared a scroll position, the other would
// move along with it.
TEST_F(SettingsPageTest, TheTwoAboutEntriesKeepTheirOwnScrollPositions) {
  section = SettingsSection::About;
  auto harness = page();
  harness.frame();
  harness.click("w", "License agreement");
  harness.click("w", "Privacy");
  const std::string agreement(agreement_text());
  const std::string privacy(privacy_notice_text());
  // Measures the text's top against its own box, so a shift of the whole page cancels out.
  // Scrolling down moves the text up and makes this value smaller.
  const auto offset = [&harness](std::string_view area, const std::string& text) {
    return harness.find("w", text).rect.min.y - harness.find("w", area).rect.min.y;
  };
  const float agreement_top = offset("about-text License agreement", agreement);
  const float privacy_top = offset("about-text Privacy", privacy);
  EXPECT_FLOAT_EQ(harness.find("w", "about-text License agreement").rect.height(), 260);
  // The agreement must wrap inside its box and not run past the side.
  EXPECT_LE(harness.find("w", agreement).rect.width(), harness.find("w", "about-text License agreement").rect.width());

  const Rect box = harness.find("w", "about-text License agreement").rect;
  // The wheel acts on what lies under the pointer, so it is placed at the centre of the
  // agreement's box.
  harness.wheel({(box.min.x + box.max.x) / 2, (box.min.y + box.max.y) / 2}, -3);
  EXPECT_LT(offset("about-text License agreement", agreement), agreement_top);
  EXPECT_FLOAT_EQ(offset("about-text Privacy", privacy), privacy_top);
}

// Checks the size of the rows and the values they store. The numbers are spelled out because the
// field keeps a plain byte: 8 for "About" and 1 for "Mouse & keyboard".
TEST(SettingsSectionList, OpensTheClickedSectionFromRowsAtLeast196By40) {
  DesktopApp app;
  auto harness = test::column_harness(600, [&app](Ui& ui) { show_settings_section_list(app, ui, app.settings_section); });
  harness.frame();
  for (const SettingsSection section : kSettingsSections) {
    const WidgetRecord& row = harness.find("w", settings_section_title(section));
    EXPECT_GE(row.rect.width(), 196) << row.label;
    EXPECT_GE(row.rect.height(), 40) << row.label;
  }
  harness.click("w", "About");
  EXPECT_EQ(app.settings_section, 8);
  harness.click("w", "Mouse & keyboard");
  EXPECT_EQ(app.settings_section, 1);
  EXPECT_EQ(settings_section_of(kNoSettingsSection), std::nullopt);
  // One above the last section, so it must give no section instead of an invalid one, just as the
  // value for none does.
  EXPECT_EQ(settings_section_of(9), std::nullopt);
}

// The badge belongs to the four sections whose settings apply to both computers. Each heading is
// checked for its presence or absence, so a badge on any other section fails too.
TEST(SectionHeading, OnlyTheSharedSectionsCarryTheBadge) {
  for (const SettingsSection section : kSettingsSections) {
    auto harness = test::column_harness(700, [section](Ui& ui) { draw_section_heading(ui, section); });
    harness.frame();
    const bool shared = section == SettingsSection::Screens || section == SettingsSection::MouseAndKeyboard ||
                        section == SettingsSection::Dictation || section == SettingsSection::Clipboard;
    EXPECT_TRUE(harness.has("w", settings_section_title(section)));
    EXPECT_EQ(harness.has("w", kSharedBadge), shared) << settings_section_title(section);
  }
}

TEST(ArrangementPreview, CentresTheTilesAndNeverInsetsBelowZero) {
  EXPECT_FLOAT_EQ(arrangement_preview_inset(400, 8), 18);
  EXPECT_FLOAT_EQ(arrangement_preview_inset(364, 8), 0);
  EXPECT_FLOAT_EQ(arrangement_preview_inset(363.9f, 8), 0);
  EXPECT_FLOAT_EQ(arrangement_preview_inset(200, 8), 0);
  EXPECT_FLOAT_EQ(arrangement_preview_inset(366.07f, 8), 1.03125f) << "rounded to 1/32 point";

  DesktopApp app;
  auto harness = test::column_harness(
      300, [&app](Ui& ui) {
        // A mark without size at the column's left edge, to compare the first tile against.
        ui.allocate("start", {0, 0});
        draw_arrangement_preview(ui, core::ScreenArrangement::WindowsLeft, app, true);
      });
  harness.frame();
  const Rect left = harness.find("w", "screen-tile left").rect;
  const Rect right = harness.find("w", "screen-tile right").rect;
  // Too narrow for two 160-point tiles: they shrink so the row keeps to the 300-point column.
  EXPECT_FLOAT_EQ(left.width(), right.width());
  EXPECT_LT(left.width(), 160);
  EXPECT_FLOAT_EQ(left.min.x, harness.find("w", "start").rect.min.x) << "no inset";
  // The space between the tiles is more than 28 points, because the spacing on both sides is added
  // to it.
  EXPECT_GT(right.min.x, left.max.x + 28);
  EXPECT_LE(right.max.x, left.min.x + 300);
  // The names must follow the layout: WindowsLeft puts the Windows PC on the left.
  EXPECT_LT(harness.find("w", "Windows PC").rect.min.x, harness.find("w", "Mac").rect.min.x);
}

// A tile gets half of the width that remains after 44 points for the gap and spacing: 326 gives
// 141 and 200 gives 78. It is capped at 160, as with 600, and never goes below 72, although 50
// would leave only 3.
TEST(ArrangementPreview, TilesShrinkOnlyWhereTheRowWouldNotFit) {
  const struct {
    float available;
    float tile;
    float scale;
  } cases[] = {{364, 160, 2}, {600, 160, 2}, {326, 141, 1.5f}, {200, 78, 1}, {50, 72, 1}};
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(preview_tile_width(c.available, 8), c.tile) << c.available;
    // The sprite scale moves in steps and not in proportion: a tile of 141 drops to 1.5, where a
    // proportional scale would be about 1.76.
    EXPECT_FLOAT_EQ(preview_sprite_scale(preview_tile_width(c.available, 8)), c.scale) << c.available;
  }
}

}  // namespace
}  // namespace brindlepot::app
