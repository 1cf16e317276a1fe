/*
 * Drives the dictation settings window through a UI harness and checks what it shows and which
 * actions it returns. Each frame passes the fixture's state, snapshot and running flag to
 * show_dictation_settings and collects the returned actions, so a test changes those members, runs
 * a frame and looks at widgets by label. Edits and a pending download live in the state until
 * Save, Close or the confirmation settles them. The text and geometry functions are also tested
 * directly, and the last suite repeats the layout checks on several screen sizes.
 */
#include "app/interface/dictation_window/dictation_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dictation/model_download.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using core::DictationQuality;
using core::MicrophoneComputer;
using core::ModelState;

constexpr std::string_view kWindow = "\uE326  Dictation";
constexpr std::string_view kConfirmation = "Download the speech model?";
constexpr std::string_view kNotRunning = "Turn Velnor on to see microphones and download the speech model.";
constexpr std::string_view kNoPeerModel = "Connect the other computer to download its model.";

// Both computers have a "Shared Mic", so a choice matched by name alone would be ambiguous.
// Balanced is ready only on the peer, which makes it visible whose models the window is showing.
DictationSnapshot pc_with_mac() {
  DictationSnapshot snapshot;
  snapshot.this_label = "PC";
  snapshot.peer_label = "Mac";
  snapshot.microphones = {"Headset", "Shared Mic"};
  snapshot.peer_microphones = {"MacBook Pro Microphone", "Shared Mic"};
  snapshot.models = {{DictationQuality::Balanced, ModelState::missing()},
                     {DictationQuality::Accurate, ModelState::missing()}};
  snapshot.peer_models = {{DictationQuality::Balanced, ModelState::ready()},
                          {DictationQuality::Accurate, ModelState::missing()}};
  return snapshot;
}

DictationUiAction save(std::optional<core::MicrophoneChoice> microphone, DictationQuality model) {
  return {DictationUiAction::Save{{std::move(microphone), model}}};
}

// The window on a screen tall enough that the whole page shows without scrolling.
class DictationWindow : public ::testing::Test {
 protected:
  // The screen size is a parameter so that the suite at the end can build the same fixture on
  // small screens.
  explicit DictationWindow(Point screen = {820, 1400})
      : harness_(
            [this](Ui& ui) {
              // Actions pile up in actions_ over all frames and are never cleared. Tests that
              // compare the whole vector therefore also fail on an action returned twice or on the
              // wrong frame.
              for (DictationUiAction& action : show_dictation_settings(ui, state_, snapshot_, running_)) {
                actions_.push_back(std::move(action));
              }
            },
            {.display_size = screen}) {}

  // Can be called again within a test: open_dictation_settings then replaces the edits with the
  // given configuration.
  void open(core::DictationConfig saved = {}) {
    open_dictation_settings(state_, saved);
    // An auto-sized window settles over its first frames.
    harness_.frame(3);
  }

  const WidgetRecord& widget(std::string_view label) const { return harness_.find(kWindow, label); }
  bool shows(std::string_view label) const { return harness_.has(kWindow, label); }
  std::string box_text() const { return widget("dictation-microphone").value; }
  // Takes the size from model_size_mb, as the label must match exactly to be found.
  std::string download_button(DictationQuality model) const {
    return "\uE20C  Download (" + std::to_string(model_size_mb(model)) + " MB)";
  }

  // Clicks the download button and lets the confirmation settle.
  void ask_to_download(DictationQuality model) {
    harness_.click(kWindow, download_button(model));
    harness_.frame(2);
  }

  // The first click opens the list, and the entries exist only after it has been drawn, hence the
  // frames in between. The entry is given as the list shows it, with its three leading spaces.
  void choose_microphone(std::string_view entry) {
    harness_.click(kWindow, "dictation-microphone");
    harness_.frame(2);
    harness_.click(kWindow, entry);
    harness_.frame(2);
  }

  DictationWindowState state_;
  DictationSnapshot snapshot_ = pc_with_mac();
  bool running_ = true;
  std::vector<DictationUiAction> actions_;
  // Declared last because its callback uses the members above: they are constructed before it and
  // destroyed after it.
  test::UiHarness harness_;
};

TEST_F(DictationWindow, DrawsNothingAndAsksNothingWhileClosed) {
  // open() isn't called, so the state is still in its initial, closed form.
  harness_.frame(2);
  EXPECT_TRUE(harness_.widgets().empty());
  EXPECT_TRUE(actions_.empty());
}

TEST_F(DictationWindow, WithoutAMicrophoneTheModelSectionIsAboutThisComputer) {
  open();
  EXPECT_EQ(box_text(), "Choose a microphone");
  EXPECT_TRUE(shows("Speech is recognised on the PC, the computer with the microphone."));
  // The default configuration selects Balanced, which is missing on this computer, so its download
  // is offered.
  EXPECT_TRUE(widget(download_button(DictationQuality::Balanced)).enabled);
  EXPECT_FALSE(shows(kNotRunning));
}

TEST_F(DictationWindow, AMicrophoneOfTheOtherComputerMovesTheModelSectionThereBeforeSaving) {
  open();
  // The choice is only edited, not saved, yet the model section already follows it and reads the
  // peer's models.
  choose_microphone("   MacBook Pro Microphone");
  EXPECT_EQ(box_text(), "Mac · MacBook Pro Microphone");
  EXPECT_TRUE(shows("Speech is recognised on the Mac, the computer with the microphone."));
  // The Mac has Balanced ready, this computer has not.
  EXPECT_TRUE(shows("\uE184 Ready — works offline"));
  EXPECT_FALSE(shows(download_button(DictationQuality::Balanced)));
  EXPECT_TRUE(actions_.empty());

  // Accurate is missing on the Mac too, so choosing it brings the download button back. The click
  // only records the computer and the model as pending; no action leaves the window yet.
  harness_.click(kWindow, "More accurate · 488 MB — best for Chinese, Japanese and Hindi; slower");
  harness_.click(kWindow, download_button(DictationQuality::Accurate));
  EXPECT_EQ(state_.pending_computer, MicrophoneComputer::Other);
  EXPECT_EQ(state_.pending_model, DictationQuality::Accurate);
  EXPECT_TRUE(actions_.empty()) << "the download waits for its confirmation";
}

using Listed = std::vector<std::pair<std::string, std::string>>;

TEST_F(DictationWindow, TheOpenListMarksOnlyTheExactComputerAndName) {
  // The group headings and entries of the open list, with the entries' selected flags.
  const auto listed = [this] {
    Listed rows;
    for (const WidgetRecord& record : harness_.widgets()) {
      // The headings are recognised by their exact text and the entries by their indent, which
      // leaves the other widgets of the window out.
      const bool heading = record.label == "PC" || record.label == "Mac" || record.label == "Other computer";
      if (record.window == kWindow && (heading || record.label.starts_with("   "))) {
        rows.emplace_back(record.label, record.value);
      }
    }
    return rows;
  };
  // The saved choice is the peer's "Shared Mic"; the entry of the same name under PC has to stay
  // unmarked.
  open({core::MicrophoneChoice{MicrophoneComputer::Other, "Shared Mic"}, DictationQuality::Balanced});
  harness_.click(kWindow, "dictation-microphone");
  harness_.frame(2);
  EXPECT_EQ(listed(), (Listed{{"PC", ""},
                              {"   Headset", "false"},
                              {"   Shared Mic", "false"},
                              {"Mac", ""},
                              {"   MacBook Pro Microphone", "false"},
                              {"   Shared Mic", "true"}}));

  // The Mac went away: its group is empty and its microphone is not taken for this computer's
  // microphone of the same name.
  snapshot_.peer_label.reset();
  snapshot_.peer_microphones.clear();
  snapshot_.peer_models.clear();
  // The list is still open from the click above, so one frame is enough to redraw it with the
  // changed snapshot.
  harness_.frame();
  EXPECT_EQ(listed(), (Listed{{"PC", ""},
                              {"   Headset", "false"},
                              {"   Shared Mic", "false"},
                              {"Other computer", ""},
                              {"   No microphones found", ""}}));
  EXPECT_EQ(box_text(), "Other computer · Shared Mic (not connected)");
  EXPECT_TRUE(shows("Speech is recognised on the other computer, the computer with the microphone."));
  EXPECT_TRUE(shows(kNoPeerModel));
  // The peer's models are unknown now, so the button stays visible but can't be used.
  EXPECT_FALSE(widget(download_button(DictationQuality::Balanced)).enabled);
}

TEST(MicrophoneBoxText, NamesTheComputerAndWhetherTheMicrophoneIsThere) {
  DictationSnapshot unnamed_peer = pc_with_mac();
  // Only the label is removed; the peer's microphone list is still there, and "USB Mic" is in
  // neither list.
  unnamed_peer.peer_label.reset();
  const struct Case {
    DictationSnapshot snapshot;
    std::optional<core::MicrophoneChoice> choice;
    std::string expected;
  } cases[] = {
      {pc_with_mac(), std::nullopt, "Choose a microphone"},
      {pc_with_mac(), core::MicrophoneChoice{MicrophoneComputer::This, "Headset"}, "PC · Headset"},
      {pc_with_mac(), core::MicrophoneChoice{MicrophoneComputer::This, "USB Mic"}, "PC · USB Mic (not connected)"},
      {pc_with_mac(), core::MicrophoneChoice{MicrophoneComputer::This, "MacBook Pro Microphone"},
       "PC · MacBook Pro Microphone (not connected)"},
      {pc_with_mac(), core::MicrophoneChoice{MicrophoneComputer::Other, "MacBook Pro Microphone"},
       "Mac · MacBook Pro Microphone"},
      {unnamed_peer, core::MicrophoneChoice{MicrophoneComputer::Other, "USB Mic"},
       "Other computer · USB Mic (not connected)"},
  };
  for (const Case& c : cases) EXPECT_EQ(microphone_box_text(c.snapshot, c.choice), c.expected);
}

TEST_F(DictationWindow, AnUnpluggedMicrophoneOfThisComputerReadsNotConnected) {
  open({core::MicrophoneChoice{MicrophoneComputer::This, "USB Mic"}, DictationQuality::Balanced});
  // A saved microphone that is absent stays the choice and still decides which computer the model
  // section is about.
  EXPECT_EQ(box_text(), "PC · USB Mic (not connected)");
  EXPECT_TRUE(shows("Speech is recognised on the PC, the computer with the microphone."));
}

TEST_F(DictationWindow, TheDownloadButtonFollowsTheModelStateAndTheRuntime) {
  open({std::nullopt, DictationQuality::Accurate});
  const std::string accurate = download_button(DictationQuality::Accurate);
  EXPECT_TRUE(widget(accurate).enabled);

  // Without the runtime, the refresh button, whose label is just its icon, is disabled along with
  // the download.
  running_ = false;
  harness_.frame();
  EXPECT_FALSE(widget(accurate).enabled);
  EXPECT_FALSE(widget("\uE094").enabled);
  EXPECT_TRUE(shows(kNotRunning));

  running_ = true;
  // Index 1 is Accurate in pc_with_mac, the model this test selected. A failure keeps the button
  // enabled so that the download can be tried again.
  snapshot_.models[1].second = ModelState::failed("the download was interrupted");
  harness_.frame();
  EXPECT_TRUE(shows("Download failed: the download was interrupted"));
  EXPECT_TRUE(widget(accurate).enabled);

  // 100 percent is not yet ready: the progress bar remains, full, and the button stays hidden
  // until the state changes.
  snapshot_.models[1].second = ModelState::downloading(100);
  harness_.frame();
  const WidgetRecord& bar = widget("Downloading… 100%");
  EXPECT_EQ(bar.kind, WidgetKind::ProgressBar);
  EXPECT_FLOAT_EQ(std::stof(bar.value), 1.0f);
  EXPECT_FALSE(shows(accurate));

  snapshot_.models[1].second = ModelState::downloading(41);
  harness_.frame();
  EXPECT_FLOAT_EQ(std::stof(widget("Downloading… 41%").value), 0.41f);
  // Progress arrives without any input, so the window has to ask for its next frame itself, at
  // most 0.5 later. The check comes first because an empty optional must not be read.
  ASSERT_TRUE(harness_.ui().repaint_after().has_value());
  EXPECT_LE(*harness_.ui().repaint_after(), 0.5);

  snapshot_.models[1].second = ModelState::ready();
  harness_.frame();
  EXPECT_TRUE(shows("\uE184 Ready — works offline"));
  EXPECT_FALSE(shows(accurate));

  // Before any dictation service published, there is no state to offer a download for.
  snapshot_ = DictationSnapshot{};
  harness_.frame();
  EXPECT_FALSE(widget(accurate).enabled);
  EXPECT_TRUE(shows(kNoPeerModel));
}

TEST_F(DictationWindow, SaveReturnsTheEditedChoiceEvenWithoutAMicrophoneAndCloses) {
  open({std::nullopt, DictationQuality::Accurate});
  harness_.click(kWindow, "Balanced · 148 MB — fast, good for most languages");
  harness_.click(kWindow, "Save");
  // The saved value holds the clicked Balanced, not the Accurate the window was opened with, and
  // an empty microphone doesn't block saving.
  EXPECT_EQ(actions_, std::vector{save(std::nullopt, DictationQuality::Balanced)});
  EXPECT_FALSE(state_.open);
  harness_.frame();
  EXPECT_TRUE(harness_.widgets().empty());
}

TEST_F(DictationWindow, OpenKeyboardShortcutsSavesFirstAndCloses) {
  open({core::MicrophoneChoice{MicrophoneComputer::This, "Headset"}, DictationQuality::Balanced});
  harness_.click(kWindow, "Open Keyboard shortcuts");
  // The order matters: Save comes before the request for the other window, so handling the actions
  // in turn stores the edits first.
  const std::vector<DictationUiAction> expected{
      save(core::MicrophoneChoice{MicrophoneComputer::This, "Headset"}, DictationQuality::Balanced),
      {DictationUiAction::OpenKeyboardShortcuts{}}};
  EXPECT_EQ(actions_, expected);
  EXPECT_FALSE(state_.open);
}

TEST_F(DictationWindow, CloseKeepsTheEditsUntilTheWindowIsOpenedAgain) {
  open();
  choose_microphone("   Headset");
  harness_.click(kWindow, "Close");
  EXPECT_TRUE(actions_.empty());
  EXPECT_FALSE(state_.open);
  // Close returns no Save action, but the edit survives in the state until the next open.
  ASSERT_TRUE(state_.edited.microphone);
  EXPECT_EQ(state_.edited.microphone->name, "Headset");

  // Set by hand to stand for a download left unanswered; opening again has to clear it, or the
  // confirmation would appear straight away.
  state_.pending_computer = MicrophoneComputer::This;
  open({std::nullopt, DictationQuality::Accurate});
  EXPECT_EQ(state_.edited, (core::DictationConfig{std::nullopt, DictationQuality::Accurate}));
  EXPECT_FALSE(state_.pending_computer);
  EXPECT_FALSE(harness_.has(kConfirmation, "Download"));
}

TEST_F(DictationWindow, RefreshAsksForTheMicrophonesAgain) {
  open();
  harness_.click(kWindow, "\uE094");
  const DictationUiAction refresh{DictationRequest{DictationRequest::RefreshMicrophones{}}};
  EXPECT_EQ(actions_, std::vector{refresh});
}

TEST_F(DictationWindow, TheLastFailureIsShownWithItsDashesAsColons) {
  open();
  // Without a failure the line is missing altogether, not drawn with an empty message.
  EXPECT_FALSE(shows("Last attempt: "));
  snapshot_.last_failure = "Title — advice";
  harness_.frame();
  EXPECT_TRUE(shows("Last attempt: Title: advice"));
}

TEST(LastAttemptText, ReplacesEveryDash) {
  EXPECT_EQ(last_attempt_text("Title — advice"), "Last attempt: Title: advice");
  EXPECT_EQ(last_attempt_text("A — b — c"), "Last attempt: A: b: c");
  // Only a dash with a space on both sides becomes a colon; one inside a word run is kept.
  EXPECT_EQ(last_attempt_text("No dash—here"), "Last attempt: No dash—here");
  EXPECT_EQ(last_attempt_text(""), "Last attempt: ");
}

// Builds the expected sentence with the host taken from official_model_repository, so a different
// repository address needs no change here.
std::string confirmation(std::string_view model_and_size, std::string_view computer) {
  return "Velnor will download the Whisper " + std::string(model_and_size) + " from " +
         official_model_repository().host() + " to the " + std::string(computer) +
         ". It's checked against the official file, downloaded once, and then dictation works offline.";
}

TEST_F(DictationWindow, TheConfirmationDownloadsOnTheComputerItNames) {
  open({core::MicrophoneChoice{MicrophoneComputer::Other, "MacBook Pro Microphone"}, DictationQuality::Accurate});
  ask_to_download(DictationQuality::Accurate);
  EXPECT_TRUE(harness_.has(kConfirmation, confirmation("More accurate model (488 MB)", "Mac")));
  EXPECT_EQ(harness_.find(kConfirmation, kConfirmation).rect.width(), 380);

  harness_.click(kConfirmation, "Download");
  // The true marks the peer as the target, as the chosen microphone is on the Mac; Accurate is the
  // model that was asked about.
  const DictationUiAction download{DictationRequest{DictationRequest::DownloadModel{true, DictationQuality::Accurate}}};
  EXPECT_EQ(actions_, std::vector{download});
  EXPECT_FALSE(state_.pending_computer);
  // The pending computer is cleared by the click itself, but the confirmation disappears only with
  // the next frame. The settings window must stay open behind it.
  harness_.frame();
  EXPECT_FALSE(harness_.has(kConfirmation, "Download"));
  EXPECT_TRUE(state_.open);
}

TEST_F(DictationWindow, NotNowOnlyClearsThePendingDownload) {
  open();
  ask_to_download(DictationQuality::Balanced);
  EXPECT_TRUE(harness_.has(kConfirmation, confirmation("Balanced model (148 MB)", "PC")));
  harness_.click(kConfirmation, "Not now");
  // Declining returns no action, and clearing the pending computer is what stops the confirmation
  // from being drawn again.
  EXPECT_TRUE(actions_.empty());
  EXPECT_FALSE(state_.pending_computer);
}

TEST_F(DictationWindow, APendingDownloadIsNotAskedAboutOnceTheWindowCloses) {
  open();
  ask_to_download(DictationQuality::Balanced);
  ASSERT_TRUE(harness_.has(kConfirmation, "Not now"));
  // Closes through the state and not through a button, so the pending download is still set when
  // the next frame is drawn. Being closed has to win over it, hence no widgets at all.
  state_.open = false;
  harness_.frame();
  EXPECT_TRUE(harness_.widgets().empty());
}

TEST(DownloadConfirmationText, NamesAnUnnamedPeerInRunningText) {
  DictationSnapshot snapshot = pc_with_mac();
  snapshot.peer_label.reset();
  // The host is a parameter here, so the whole sentence can be written out.
  EXPECT_EQ(download_confirmation_text(snapshot, MicrophoneComputer::Other, DictationQuality::Balanced, "example.org"),
            "Velnor will download the Whisper Balanced model (148 MB) from example.org to the other computer. It's "
            "checked against the official file, downloaded once, and then dictation works offline.");
}

// A screen size with the limits expected for it: the exact window width, the greatest window
// height and the greatest height of the scrolling page inside.
struct ScreenCase {
  Point screen;
  float width;
  float max_height;
  float max_scroll_height;
};

// Adds only WithParamInterface because DictationWindow already derives from ::testing::Test;
// TestWithParam would bring in a second copy of that base. The parameter is set before the fixture
// is constructed, so the constructor can read it.
class DictationWindowOnScreen : public DictationWindow, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  DictationWindowOnScreen() : DictationWindow(GetParam().screen) {}
};

TEST_P(DictationWindowOnScreen, FitsTheScreen) {
  const ScreenCase& c = GetParam();
  // Checks the computed limits first and then the drawn window, which must have that exact width
  // but may be lower than its greatest height.
  const DictationWindowGeometry geometry = dictation_window_geometry(c.screen);
  EXPECT_EQ(geometry.width, c.width);
  EXPECT_EQ(geometry.max_height, c.max_height);
  EXPECT_EQ(geometry.max_scroll_height, c.max_scroll_height);

  open();
  harness_.frame(2);
  const Rect window = widget(kWindow).rect;
  EXPECT_EQ(window.width(), c.width);
  EXPECT_LE(window.height(), c.max_height);
  EXPECT_LE(widget("dictation-page").rect.height(), c.max_scroll_height);
  EXPECT_GE(window.min.x, 12);
  EXPECT_GE(window.min.y, 12);
  // The 24 is the margin of 12 on both sides. On the 250 wide screen only 226 remain for a window
  // of 260, so it keeps its left margin and may run past the right one; at 300, 276 remain and the
  // check applies.
  if (c.screen.x - 24 >= c.width) {
    EXPECT_LE(window.max.x, c.screen.x - 12);
  }
  EXPECT_LE(window.max.y, c.screen.y - 12);
}

INSTANTIATE_TEST_SUITE_P(Screens, DictationWindowOnScreen,
                         ::testing::Values(ScreenCase{{300, 720}, 260, 620, 530},
                                           ScreenCase{{2000, 720}, 560, 620, 530},
                                           ScreenCase{{820, 250}, 560, 200, 120},
                                           ScreenCase{{250, 250}, 260, 200, 120}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) {
                           // Names each case after its screen, such as 300x720. The cast to int
                           // matters, since a decimal point is not allowed in a GoogleTest
                           // parameter name.
                           return std::to_string(static_cast<int>(info.param.screen.x)) + "x" +
                                  std::to_string(static_cast<int>(info.param.screen.y));
                         });

}  // namespace
}  // namespace brindlepot::app
