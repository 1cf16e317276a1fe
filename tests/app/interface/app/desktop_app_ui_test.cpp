/*
 * Drives the application's drawing step frame by frame through a test harness and checks what
 * comes out: commands to the window, commands to the runtime, files in a temporary folder and the
 * widgets drawn. A test sets fields of the application state, runs some frames, clicks a widget by
 * window title and label, and then reads the recorders. The recording frame, the scripted runtime
 * and the scripted discovery all serve the fixture's one application object, and what they record
 * piles up until a test clears or drains it. Interface texts are compared literally, so a change
 * of wording must be made here too.
 */
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/interface/dictation_window/dictation_window_state.h"
#include "app/interface/kit/interface_theme.h"
#include "app/interface/kit/ui.h"
#include "app/interface/kit/window_shell.h"
#include "app/interface/state/desktop_app.h"
#include "app/interface/widgets/connection_card.h"
#include "app/interface/widgets/prompt_dialogs.h"
#include "app/interface/widgets/tray_explanation.h"
#include "app/paths/config_folder.h"
#include "app/paths/desktop_preferences.h"
#include "core/base/unix_time.h"
#include "platform/mock/mock_adapter.h"
#include "net/identity/trust_store.h"
#include "support/config_folder_lookup.h"
#include "support/fake_clock.h"
#include "support/fake_tray.h"
#include "support/found_peer.h"
#include "support/recording_frame.h"
#include "support/scripted_discovery.h"
#include "support/scripted_runtime.h"
#include "support/temp_dir.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using Kind = ViewportCommand::Kind;

// The window is looked up by its full title, so the icon character and the two spaces after it are
// part of the key.
constexpr std::string_view kDictationWindow = "\uE326  Dictation";
constexpr std::string_view kForgottenNotice = "That computer was forgotten. Looking for another one…";
// Expected when no connected computer is known at the moment the question is confirmed.
constexpr std::string_view kConnectionEndedNotice =
    "No computer was forgotten: the connection ended before you confirmed. Connect to it again to forget it.";
// Expected when the connected computer's id is known but the trust store has no entry for it.
constexpr std::string_view kNotPairedNotice = "No computer was forgotten: that computer was no longer paired.";

// How often the drawing step sent that command in the frames recorded.
int sent_count(const test::RecordingFrame& frame, Kind kind, bool on = true) {
  // Both the kind and the flag must match: hiding the window is Kind::Visible with false, while
  // Close and CancelClose are counted with the default true.
  int n = 0;
  for (const ViewportCommand& command : frame.commands) n += command.kind == kind && command.on == on ? 1 : 0;
  return n;
}

// Reads in binary mode so that two results can be compared byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The drawing step of a plain application state on a tall display, with the runtime and
// discovery scripted, time on a fake clock and a configuration folder of its own.
class DesktopAppUiTest : public ::testing::Test {
 protected:
  // The folder is created here because several tests write files into it directly, before the
  // application has saved anything.
  void SetUp() override {
    app.clock = &clock;
    app.config_folder = test::fixed_config_folder(folder());
    std::filesystem::create_directories(folder());
  }

  std::filesystem::path folder() const { return dir.path() / "config"; }

  // Fills the settings in memory only. Nothing is written, so a test may take the presence of
  // brindlepot.toml as proof that the application saved.
  void with_settings() {
    app.agreement_accepted = true;
    app.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  }
  // The assertion leaves only this helper when it fails; the calling test goes on. Each successful
  // start also adds an entry to runtime.starts(), which tests count.
  void start_runtime() {
    app.start_runtime();
    ASSERT_TRUE(app.runtime);
  }
  // The application owns the tray afterwards. The returned reference is valid only until app.tray
  // is reset or replaced, which the next call of this helper does.
  test::FakeTrayHandle& with_tray(bool icon_shown) {
    auto tray = std::make_unique<test::FakeTrayHandle>();
    tray->shown = icon_shown;
    test::FakeTrayHandle& kept = *tray;
    app.tray = std::move(tray);
    return kept;
  }

  // Every command the interface sent to the latest runtime since the last call.
  std::vector<RuntimeCommand> sent() {
    // Receiving empties the queue, so a second call returns only commands sent in between.
    std::vector<RuntimeCommand> commands;
    while (auto command = runtime.commands().try_recv()) commands.push_back(std::move(*command));
    return commands;
  }
  // Drains the whole queue through sent(): commands of other kinds are dropped and cannot be
  // checked afterwards.
  std::vector<bool> key_detection_sent() {
    std::vector<bool> detection;
    for (const RuntimeCommand& command : sent()) {
      if (const auto* key = std::get_if<RuntimeCommand::KeyDetection>(&command.value)) detection.push_back(key->enabled);
    }
    return detection;
  }

  // The order of these members matters. The clock, to which the application holds a pointer, is
  // built before it and destroyed after it; the scripted runtime, the discovery and the harness
  // refer to the application and so come later.
  test::TempDir dir;
  test::FakeClock clock;
  DesktopApp app;
  test::ScriptedRuntime runtime{app};
  test::ScriptedDiscovery discovery{app};
  test::RecordingFrame frame;
  // The lambda runs once for each harness frame and draws the application into it, while window
  // commands go to the member frame recorder.
  test::UiHarness harness{[this](Ui& ui) { app.ui(ui, frame); }, {.display_size = {820, 1400}}};
};

TEST_F(DesktopAppUiTest, EveryFrameAsksForARepaintWithin100Ms) {
  harness.frame();
  ASSERT_FALSE(frame.repaints.empty());
  EXPECT_EQ(frame.repaints.back(), std::chrono::milliseconds(100));
}

TEST_F(DesktopAppUiTest, ThePageIsDrawnInTheCentralPanel) {
  harness.frame();
  const WidgetRecord& panel = harness.find(kMainPanelTitle, kMainPanelTitle);
  // The display is 820 wide, so these two edges mean that the panel spans all of it.
  EXPECT_EQ(panel.rect.min.x, 0);
  EXPECT_EQ(panel.rect.max.x, 820);
  // A fresh start shows the agreement page.
  EXPECT_TRUE(harness.has(kMainPanelTitle, "Accept and continue"));
}

// One row of the table below: the first four flags set up the state before the close request, the
// last three are the results expected from it.
struct CloseCase {
  const char* name;
  bool tray;
  bool icon_shown;
  bool explained;
  bool quitting;
  bool stays;    // the close is cancelled
  bool hidden;   // the window goes to the tray
  bool explains; // the tray explanation opens
};

// All rows share one application object, so everything a row can change is set back at the start
// of the loop body. In the first row an icon is shown but nothing was explained yet: the close is
// cancelled once, the window stays visible and the explanation opens. In the second the
// explanation is already done, so the close is cancelled and the window hidden instead.
TEST_F(DesktopAppUiTest, CloseGoesToTheTrayOnlyWhileItsIconIsShown) {
  const CloseCase cases[] = {
      {"first close explains and keeps the window", true, true, false, false, true, false, true},
      {"after the explanation it hides", true, true, true, false, true, true, false},
      {"no icon: the program ends", true, false, true, false, false, false, false},
      {"no tray, as on Linux: the program ends", false, false, false, false, false, false, false},
      {"quitting: the program ends", true, true, true, true, false, false, false},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    app.tray.reset();
    if (c.tray) with_tray(c.icon_shown);
    app.preferences.tray_explained = c.explained;
    app.quitting = c.quitting;
    app.tray_dialog_shown = false;
    app.window_hidden = false;
    frame.commands.clear();
    // The close request lasts for exactly one frame. Left on, the second frame below would handle
    // another close and change the result.
    frame.close = true;
    harness.frame();
    frame.close = false;
    EXPECT_EQ(sent_count(frame, Kind::CancelClose), c.stays ? 1 : 0);
    EXPECT_EQ(sent_count(frame, Kind::Visible, false), c.hidden ? 1 : 0);
    EXPECT_EQ(app.window_hidden, c.hidden);
    EXPECT_EQ(app.tray_dialog_shown, c.explains);
    // The first frame only sets the flag; the explanation is looked for after a further frame has
    // had the chance to draw it.
    harness.frame();
    EXPECT_EQ(harness.has(kTrayExplanationTitle, kHideInTrayButton), c.explains);
  }
}

TEST_F(DesktopAppUiTest, AnInstallerThatStartedClosesTheProgramOnce) {
  with_settings();
  start_runtime();
  app.start_discovery();
  ASSERT_TRUE(discovery.running());
  app.updater.set_status(UpdateStatus::of(UpdateStatus::State::Installing));
  // The status stays at Installing for all three frames, so a count of one shows that the close
  // command is not repeated while the program waits to end.
  harness.frame(3);
  EXPECT_EQ(sent_count(frame, Kind::Close), 1);
  EXPECT_TRUE(app.quitting);
  EXPECT_FALSE(app.runtime);
  EXPECT_FALSE(discovery.running());
}

TEST_F(DesktopAppUiTest, AnAnsweredPairingPromptSendsOneAnswerAndIsGoneNextFrame) {
  struct Case {
    std::string_view button;
    bool answer;
  };
  for (const Case c : {Case{"Codes match — Pair", true}, Case{"Cancel", false}}) {
    SCOPED_TRACE(c.button);
    // The application gets the sending end and the test keeps the receiving end, so the answer can
    // be read after the prompt itself is gone.
    auto [reply, answers] = core::make_channel<bool>();
    app.pairing_prompt = PairingPrompt{std::move(reply), "123456", "Studio Mac", "0123456789abcdef"};
    // An auto-sized window settles over its first frames.
    harness.frame(3);
    ASSERT_TRUE(harness.has(kPairingWindowTitle, "Connect with Studio Mac"));
    harness.click(kPairingWindowTitle, c.button);
    EXPECT_FALSE(app.pairing_prompt);
    auto first = answers.try_recv();
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, c.answer);
    // The first receive took the answer out of the channel; a second one finding nothing proves
    // that a click answers only once.
    EXPECT_FALSE(answers.try_recv());
    harness.frame();
    EXPECT_FALSE(harness.has(kPairingWindowTitle, kPairingWindowTitle));
  }
}

// The dialogs are floating windows in the translucent window colour (not the page's panel colour);
// the questions are modal: the page behind is dimmed and takes no click until they are answered.
TEST_F(DesktopAppUiTest, TheDialogsAreInTheWindowColourAndTheQuestionsModal) {
  with_settings();
  auto [reply, answers] = core::make_channel<bool>();
  app.pairing_prompt = PairingPrompt{std::move(reply), "123456", "Studio Mac", "0123456789abcdef"};
  // Names the window whose vertices are counted. The drawing lambda holds it by reference, so
  // assigning another title later points the same harness at the tray explanation.
  std::string_view inspected = kPairingWindowTitle;
  int window_fill = 0;
  int panel_fill = 0;
  bool modal = false;
  // This test needs a harness of its own: the theme must be applied before each frame, and the
  // draw data must be read inside the frame, right after the application has drawn.
  test::UiHarness themed(
      [&](Ui& ui) {
        app.ui(ui, frame);
        // Reset in every frame, so that after a run the counters describe the last frame and not a
        // sum.
        window_fill = panel_fill = 0;
        modal = ImGui::GetTopMostPopupModal() != nullptr;
        const ImGuiWindow* dialog = ImGui::FindWindowByName(std::string(inspected).c_str());
        // ImGui still finds a window by name after it has stopped being drawn; Active tells
        // whether it was submitted in this frame. Without the check, old vertices would be
        // counted.
        if (dialog == nullptr || !dialog->Active) return;
        for (const ImDrawVert& vertex : dialog->DrawList->VtxBuffer) {
          // The two colours also differ in alpha: 220 is the translucent window fill, 255 the
          // opaque panel fill. A dialog must contain vertices of the first and none of the second.
          window_fill += vertex.col == IM_COL32(23, 36, 52, 220);
          panel_fill += vertex.col == IM_COL32(8, 14, 25, 255);
        }
      },
      {.display_size = {820, 1400}, .before_frame = [] { apply_interface_theme(ImGui::GetStyle()); }});
  themed.frame(3);
  ASSERT_TRUE(themed.has(kPairingWindowTitle, "Connect with Studio Mac"));
  EXPECT_GT(window_fill, 0);
  EXPECT_EQ(panel_fill, 0);
  EXPECT_TRUE(modal);
  themed.click(kMainPanelTitle, "Turn Velnor on");
  EXPECT_TRUE(runtime.starts().empty()) << "the page behind took a click";

  themed.click(kPairingWindowTitle, "Cancel");
  EXPECT_FALSE(modal);
  // The same click as before the answer. That it now starts the runtime shows that the modal
  // question, and not a wrong position or label, held back the first one.
  themed.click(kMainPanelTitle, "Turn Velnor on");
  EXPECT_EQ(runtime.starts().size(), 1u);

  inspected = kTrayExplanationTitle;
  app.tray_dialog_shown = true;
  themed.frame(3);
  ASSERT_TRUE(themed.has(kTrayExplanationTitle, kTrayExplanationTitle));
  EXPECT_GT(window_fill, 0);
  EXPECT_EQ(panel_fill, 0);
  // The tray explanation has the same window colour but must leave the page usable, unlike the
  // pairing question.
  EXPECT_FALSE(modal);
}

// Escape answers a question as its "Cancel" does, and closes the tray explanation as "Keep window
// open" does.
TEST_F(DesktopAppUiTest, EscapeDismissesTheDialogs) {
  with_settings();
  auto [reply, answers] = core::make_channel<bool>();
  app.pairing_prompt = PairingPrompt{std::move(reply), "123456", "Studio Mac", "0123456789abcdef"};
  harness.frame(3);
  harness.press(ImGuiKey_Escape);
  EXPECT_FALSE(app.pairing_prompt);
  const auto answer = answers.try_recv();
  ASSERT_TRUE(answer);
  // The other side must receive an explicit false; closing the prompt without an answer would
  // leave the channel empty and fail the assertion above.
  EXPECT_FALSE(*answer);

  app.forget_requested = true;
  harness.frame(3);
  harness.press(ImGuiKey_Escape);
  EXPECT_FALSE(app.forget_requested);
  EXPECT_TRUE(runtime.starts().empty()) << "nothing was forgotten";

  app.tray_dialog_shown = true;
  harness.frame(3);
  harness.press(ImGuiKey_Escape);
  EXPECT_FALSE(app.tray_dialog_shown);
  // Escape does not count as having read the explanation, so the next close of the window explains
  // again.
  EXPECT_FALSE(app.preferences.tray_explained);
}

TEST_F(DesktopAppUiTest, KeyDetectionIsSentAgainAfterEachLearnedKeyAndOnceWhenItEnds) {
  with_settings();
  start_runtime();
  app.keyboard_editor.open_with(app.settings->keyboard, std::nullopt, "PC", "Mac");
  app.keyboard_editor.start_learning();
  // Two frames but only one command expected: detection is requested when learning starts, not in
  // every frame.
  harness.frame(2);
  EXPECT_EQ(key_detection_sent(), std::vector{true});

  // Twelve keys: each but the last re-arms detection, the last one ends learning.
  const core::KeyCode keys[] = {core::KeyCode::PrintScreen,    core::KeyCode::VolumeUp,
                                core::KeyCode::VolumeDown,     core::KeyCode::VolumeMute,
                                core::KeyCode::MediaPlayPause, core::KeyCode::MediaNext,
                                core::KeyCode::MediaPrevious,  core::KeyCode::LaunchCalculator,
                                core::KeyCode::BrightnessUp,   core::KeyCode::BrightnessDown,
                                core::KeyCode::MissionControl, core::KeyCode::Launchpad};
  // For keys 0 to 10 one true is expected. For key 11, 11 + 1 < 12 is false, so the single command
  // switches detection off. The list must have as many keys as the editor asks for, or the last
  // expectation falls on the wrong key.
  for (std::size_t key = 0; key < std::size(keys); ++key) {
    app.keyboard_editor.apply_detected_key(keys[key], clock.now());
    harness.frame(2);
    EXPECT_EQ(key_detection_sent(), std::vector{key + 1 < std::size(keys)}) << "after key " << key;
  }
  harness.frame();
  EXPECT_TRUE(key_detection_sent().empty());
}

TEST_F(DesktopAppUiTest, DictationSaveWithoutSettingsDoesNothing) {
  // The agreement is accepted but app.settings stays empty, so there is nothing the choice could
  // be stored in. Save still closes the window, without a notice and without creating a file.
  app.agreement_accepted = true;
  open_dictation_settings(app.dictation_window, {});
  harness.frame(3);
  harness.click(kDictationWindow, "Save");
  EXPECT_FALSE(app.dictation_window.open);
  EXPECT_FALSE(app.notice);
  EXPECT_FALSE(app.settings);
  EXPECT_FALSE(std::filesystem::exists(folder() / "brindlepot.toml"));
}

TEST_F(DesktopAppUiTest, DictationSaveWritesTheChoiceAndSharesIt) {
  with_settings();
  start_runtime();
  // The window opens on Accurate, so that saving Balanced is a real change and not the value it
  // started with.
  open_dictation_settings(app.dictation_window, {std::nullopt, core::DictationQuality::Accurate});
  harness.frame(3);
  harness.click(kDictationWindow, "Balanced · 148 MB — fast, good for most languages");
  harness.click(kDictationWindow, "Save");
  ASSERT_TRUE(app.settings);
  EXPECT_EQ(app.settings->dictation.model, core::DictationQuality::Balanced);
  // The fake clock stands still unless a test advances it, which is why the revision can be
  // compared exactly.
  EXPECT_EQ(app.settings->shared_revision, core::unix_time_ms(clock));
  EXPECT_EQ(app.notice, "Dictation settings saved for both computers.");
  auto stored = core::Config::load(folder() / "brindlepot.toml");
  ASSERT_TRUE(stored);
  // The whole configuration is compared, so a field lost while writing or loading shows here as
  // well.
  EXPECT_EQ(*stored, *app.settings);
  const std::vector<RuntimeCommand> commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  // The pointer leads into the commands vector, which therefore has to stay a named local until
  // the last check.
  const auto* choice = std::get_if<RuntimeCommand::DictationChoice>(&commands[0].value);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->dictation, app.settings->dictation);
  EXPECT_EQ(choice->shared_revision, app.settings->shared_revision);
}

// A trust store with one paired computer, written in a layout of its own so that a rewrite shows.
class ForgetTest : public DesktopAppUiTest {
 protected:
  static constexpr std::string_view kKnownId = "0123456789abcdef";

  // Sets up everything a successful forget would change: an address in the settings, an entry in
  // the store, a running runtime and a filled cache. The runtime start here is the first entry in
  // runtime.starts(), so tests expect two after a restart.
  void SetUp() override {
    DesktopAppUiTest::SetUp();
    with_settings();
    app.settings->network.peer_addr = "192.168.1.20:47921";
    net::TrustStore store;
    store.insert(std::string(kKnownId),
                 net::TrustedPeer{std::string(kKnownId), std::string(64, 'a'), "StudioMac", 1700000000});
    auto text = net::render_stored_trust({1, store});
    ASSERT_TRUE(text);
    // Removing each line break with the spaces after it keeps the same JSON content but changes
    // the bytes. The temporary stream closes at the end of the statement, so the file is complete
    // before the runtime starts.
    std::ofstream(trust_file(), std::ios::binary) << std::regex_replace(*text, std::regex("\n *"), "");
    start_runtime();
    app.trusted_peers_cache = TrustedPeersCache{clock.now(), store};
  }

  std::filesystem::path trust_file() const { return folder() / "trusted_peers.json"; }

  // Opens the question, gives its window three frames to settle and confirms it. The caller sets
  // link_status beforehand if a connected computer is to be known.
  void forget() {
    app.forget_requested = true;
    harness.frame(3);
    ASSERT_TRUE(harness.has(kForgetWindowTitle, "Forget computer"));
    harness.click(kForgetWindowTitle, "Forget computer");
  }
};

TEST_F(ForgetTest, AnUnknownIdRewritesTheStoreUnchangedClearsTheAddressAndRestarts) {
  const std::string before = read_file(trust_file());
  forget();
  EXPECT_FALSE(app.forget_requested);
  const std::string after = read_file(trust_file());
  // Different bytes prove that the file was written again; the checks after it prove that its
  // content stayed the same.
  EXPECT_NE(after, before);
  auto reloaded = net::load_trusted_peers(trust_file());
  ASSERT_TRUE(reloaded);
  EXPECT_TRUE(reloaded->get(kKnownId));
  EXPECT_EQ(reloaded->size(), 1u);

  // The address must be gone in three places: the settings in memory, the saved file and the
  // settings handed to the new runtime.
  EXPECT_FALSE(app.settings->network.peer_addr);
  auto stored = core::Config::load(folder() / "brindlepot.toml");
  ASSERT_TRUE(stored);
  EXPECT_FALSE(stored->network.peer_addr);
  EXPECT_FALSE(app.trusted_peers_cache);
  EXPECT_FALSE(app.pending_route);
  ASSERT_EQ(runtime.starts().size(), 2u);
  EXPECT_FALSE(runtime.starts().back().settings.network.peer_addr);
  EXPECT_EQ(app.notice, kConnectionEndedNotice) << "nothing was removed, so nothing is said to be forgotten";
  harness.frame();
  EXPECT_FALSE(harness.has(kForgetWindowTitle, kForgetWindowTitle));
}

// The success text only when a computer was in fact removed: sharing may stop while the question
// is open (the peer then no longer known), or the computer may no longer be in the store.
TEST_F(ForgetTest, OnlyARemovedComputerIsSaidToBeForgotten) {
  struct Case {
    const char* name;
    std::optional<std::string> peer;
    bool stop_while_asking;
    std::string_view notice;
  };
  const Case cases[] = {
      {"sharing turned off while the question was open", std::string(kKnownId), true, kConnectionEndedNotice},
      {"a computer no longer in the store", "fedcba9876543210", false, kNotPairedNotice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Run again for each case, since confirming the question changes the settings and the runtime
    // that the next case starts from.
    SetUp();
    app.link_status.peer_device_id = c.peer;
    app.link_status.peer_device_name = "StudioMac";
    app.forget_requested = true;
    harness.frame(3);
    // The id was known when the question opened and is lost before the click, so the notice has to
    // follow the state at the time of the answer.
    if (c.stop_while_asking) app.stop_runtime();
    // Draws the question once more after the stop, so the click meets a window that reflects the
    // new state.
    harness.frame();
    harness.click(kForgetWindowTitle, "Forget computer");
    EXPECT_EQ(app.notice, c.notice);
    auto reloaded = net::load_trusted_peers(trust_file());
    ASSERT_TRUE(reloaded);
    EXPECT_TRUE(reloaded->get(kKnownId));
  }
}

TEST_F(ForgetTest, AKnownIdIsRemovedFromTheStore) {
  // This id is the key of the only entry in the store, so removing it leaves the store empty.
  app.link_status.peer_device_id = std::string(kKnownId);
  app.link_status.peer_device_name = "StudioMac";
  forget();
  auto reloaded = net::load_trusted_peers(trust_file());
  ASSERT_TRUE(reloaded);
  EXPECT_TRUE(reloaded->empty());
  EXPECT_EQ(app.notice, kForgottenNotice);
}

TEST_F(ForgetTest, AnUnreadableStoreStopsTheFlowButRestartsTheRuntimeWithoutWritingSettings) {
  std::ofstream(trust_file(), std::ios::binary | std::ios::trunc) << "{ not json";
  forget();
  // One start from SetUp and one after the failed attempt: sharing goes on although nothing could
  // be forgotten.
  EXPECT_EQ(runtime.starts().size(), 2u);
  ASSERT_TRUE(app.notice);
  // Only the success text is ruled out; the wording of the error is left open.
  EXPECT_NE(*app.notice, kForgottenNotice);
  // The unreadable file keeps its content, so a failed read never ends in overwriting the store.
  EXPECT_EQ(read_file(trust_file()), "{ not json");
  EXPECT_FALSE(std::filesystem::exists(folder() / "brindlepot.toml"));
}

TEST_F(ForgetTest, CancelKeepsEverything) {
  app.forget_requested = true;
  harness.frame(3);
  harness.click(kForgetWindowTitle, "Cancel");
  EXPECT_FALSE(app.forget_requested);
  EXPECT_EQ(runtime.starts().size(), 1u);
  EXPECT_TRUE(app.settings->network.peer_addr);
}

// After a computer was forgotten on the other side, that side still trusts this one and dials it
// again and again. Once a person here cancels the pairing, neither its dials nor the follow rule
// bring the question back; pressing Connect for it does.
TEST_F(DesktopAppUiTest, ACancelledPairingIsNotAskedAgainUntilAPersonPressesConnect) {
  const net::DiscoveredPeer studio = test::found_peer("0123456789abcdef", "Studio Mac", core::IpAddress::v4(192, 168, 1, 20));
  // The same device id at another address: the application has to recognise the computer by id,
  // not by where it is heard.
  const net::DiscoveredPeer moved = test::found_peer("0123456789abcdef", "Studio Mac", core::IpAddress::v4(192, 168, 1, 21));
  with_settings();
  app.preferences.setup_complete = true;
  // Replaces the platform part so that the runtime is assembled with a mock adapter.
  app.runtime_parts = [] {
    RuntimeParts parts;
    parts.make_platform = [](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
      return std::make_unique<platform::MockAdapter>(platform::MockPlatformOptions{});
    };
    return parts;
  };
  // The follow rule applies to trusted computers, so the store is saved with this one in it before
  // the runtime starts.
  net::TrustStore store;
  store.insert(studio.beacon.device_id, net::TrustedPeer{studio.beacon.device_id, std::string(64, 'a'), "Studio Mac", 1});
  ASSERT_TRUE(net::save_trusted_peers(store, folder() / "trusted_peers.json"));
  // Both frame steps, as the window runs them.
  const auto frames = [&](int count = 1) {
    for (int i = 0; i < count; ++i) {
      app.logic(frame);
      harness.frame();
    }
  };
  // Plays one incoming dial: posts a pairing prompt with a channel of its own and returns the end
  // on which the answer arrives. The explicit move is needed because a structured binding is not
  // moved implicitly by return.
  const auto dials_again = [&] {
    auto [reply, answer] = core::make_channel<bool>();
    EXPECT_TRUE(runtime.post(PairingPrompt{std::move(reply), "123456", "Studio Mac", studio.beacon.device_id}));
    return std::move(answer);
  };

  start_runtime();
  ASSERT_TRUE(runtime.post(RuntimeEvent::Running{}));
  frames();
  ASSERT_TRUE(discovery.post({studio}));
  frames();
  ASSERT_EQ(runtime.starts().size(), 2u) << "the trusted computer is followed";

  auto first = dials_again();
  frames(2);
  ASSERT_TRUE(harness.has(kPairingWindowTitle, "Cancel"));
  harness.click(kPairingWindowTitle, "Cancel");
  // Comparing with false demands an answer that is false; an empty result, meaning no answer yet,
  // would not be equal.
  EXPECT_EQ(first.try_recv(), false);

  // A minute of the other computer dialling every five seconds, heard at a new address.
  for (int second = 5; second <= 60; second += 5) {
    SCOPED_TRACE(second);
    clock.advance(std::chrono::seconds(5));
    auto answer = dials_again();
    ASSERT_TRUE(runtime.post(StatusSnapshot{}));
    ASSERT_TRUE(discovery.post({moved}));
    frames();
    EXPECT_EQ(answer.try_recv(), false) << "refused without asking";
    EXPECT_FALSE(harness.has(kPairingWindowTitle, "Cancel"));
  }
  EXPECT_EQ(runtime.starts().size(), 2u) << "not followed to its new address";

  // Pressing Connect lifts the refusal. The third start carries the id together with the address
  // heard last, ending in 21, not the one that was followed first.
  harness.click(kMainPanelTitle, kConnectLabel);
  ASSERT_EQ(runtime.starts().size(), 3u);
  EXPECT_EQ(runtime.starts().back().pending_route, (PendingRoute{moved.beacon.device_id, moved.dial_address()}));
  auto asked = dials_again();
  frames(2);
  EXPECT_TRUE(harness.has(kPairingWindowTitle, "Codes match — Pair"));
  // Here the channel must be empty, in contrast to the refused dials above, which delivered false.
  EXPECT_FALSE(asked.try_recv()) << "waiting for the person's answer";
}

class TrayExplanationTest : public DesktopAppUiTest {
 protected:
  std::filesystem::path preferences_file() const { return folder() / "desktop-preferences.json"; }
  // Clears the recorded commands just before the click, so that a later count covers only what the
  // button caused. The explanation must close whichever button is pressed.
  void open_and_click(std::string_view button) {
    app.tray_dialog_shown = true;
    harness.frame(3);
    ASSERT_EQ(harness.find(kTrayExplanationTitle, kTrayExplanationTitle).rect.width(), 360);
    frame.commands.clear();
    harness.click(kTrayExplanationTitle, button);
    EXPECT_FALSE(app.tray_dialog_shown);
  }
};

TEST_F(TrayExplanationTest, GotItWithoutAnIconSavesAndClosesButKeepsTheWindow) {
  // A tray exists but its icon is not shown, so hiding must not happen even though the button asks
  // for it.
  with_tray(false);
  open_and_click(kHideInTrayButton);
  EXPECT_TRUE(app.preferences.tray_explained);
  // Read back from disk, since the flag in memory alone would not show that the save took place.
  EXPECT_TRUE(DesktopPreferences::load_from_dir(folder(), false).tray_explained);
  EXPECT_FALSE(app.window_hidden);
  EXPECT_EQ(sent_count(frame, Kind::Visible, false), 0);
}

TEST_F(TrayExplanationTest, AFailedSaveStillHidesTheWindowWithAnIcon) {
  with_tray(true);
  // A file where the folder should be: nothing can be written below it.
  app.config_folder = test::fixed_config_folder(folder() / "blocked" / "config");
  // With a regular file at this path, creating the folder "config" below it has to fail.
  std::ofstream(folder() / "blocked") << "not a folder";
  open_and_click(kHideInTrayButton);
  ASSERT_TRUE(app.notice);
  // Only the beginning is compared, because the reason that follows depends on the error.
  EXPECT_TRUE(app.notice->starts_with("Your setup progress could not be saved: ")) << *app.notice;
  EXPECT_TRUE(app.window_hidden);
  EXPECT_EQ(sent_count(frame, Kind::Visible, false), 1);
}

TEST_F(TrayExplanationTest, KeepWindowOpenLeavesThePreferencesFileUntouched) {
  with_tray(true);
  open_and_click(kKeepWindowOpenButton);
  EXPECT_FALSE(app.preferences.tray_explained);
  // No test step writes this file, so its absence proves that the button saved nothing.
  EXPECT_FALSE(std::filesystem::exists(preferences_file()));
  EXPECT_FALSE(app.window_hidden);
  EXPECT_EQ(sent_count(frame, Kind::Visible, false), 0);
  harness.frame();
  EXPECT_FALSE(harness.has(kTrayExplanationTitle, kTrayExplanationTitle));
}

}  // namespace
}  // namespace brindlepot::app
