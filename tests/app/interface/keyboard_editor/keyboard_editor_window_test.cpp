/*
 * Tests the editor through its window: a harness draws it, finds widgets by label, and clicks or
 * drags them as a user would. Each drawn frame goes through draw, which passes the runtime flag
 * and the clock's time to show_window and collects a returned save. The tests then compare the
 * shown text, the editor's fields and the collected saves. The editor is opened and a frame drawn
 * before a widget is looked up, because lookups work on what has been drawn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/interface/keyboard_editor/keyboard_editor.h"
#include "app/interface/kit/ui.h"
#include "profiles.h"
#include "support/fake_clock.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using core::KeyboardAction;
using core::KeyboardProfile;
using core::KeyCode;

constexpr std::string_view kWindow = "Make your keyboard feel at home";

// Off by default, unlike a profile in normal use, so tests can see when an assignment switches the
// custom shortcuts on.
KeyboardProfile profile_with(std::vector<std::pair<std::size_t, KeyboardAction>> actions, bool enabled = false) {
  return test::profile_with(std::move(actions), enabled);
}

// The editor's window drawn every frame on a screen tall enough to show the whole page.
class EditorWindow : public ::testing::Test {
 protected:
  explicit EditorWindow(Point screen = {820, 1900})
      : harness_([this](Ui& ui) { draw(ui); }, test::UiHarness::Options{screen}) {}

  void draw(Ui& ui) {
    // A value comes back when the user saves and nothing otherwise, so an empty list proves that
    // closing did not save.
    if (auto save = editor.show_window(ui, runtime_present, clock.now())) saves.push_back(*save);
    // Overwritten on each frame, so a test reads the request of the latest one.
    repaint_within = ui.repaint_after();
  }

  test::UiHarness& harness() { return harness_; }
  const WidgetRecord& find(std::string_view label) { return harness_.find(kWindow, label); }
  bool has(std::string_view label) { return harness_.has(kWindow, label); }
  void click(std::string_view label) { harness_.click(kWindow, label); }
  void drag(std::string_view from, std::string_view to) { harness_.drag(kWindow, from, to); }
  // A list entry: painted key labels carry the same texts.
  void click_selectable(std::string_view label) {
    for (const WidgetRecord& widget : harness_.widgets()) {
      if (widget.kind == WidgetKind::Selectable && widget.label == label) {
        harness_.click_at({(widget.rect.min.x + widget.rect.max.x) / 2, (widget.rect.min.y + widget.rect.max.y) / 2});
        return;
      }
    }
    // Fails the test instead of letting it go on after a click that never happened.
    ADD_FAILURE() << "no list entry " << label;
  }
  // Label of a function key's widget, with slots counted from 0: key(3) is the key in the F4
  // position.
  static std::string key(std::size_t slot) { return "function-key-" + std::to_string(slot); }
  void click_close_button() {
    // The toolkit's default font is 13 high; the close button sits in the title bar's right end.
    const Rect window = find(kWindow).rect;
    harness_.click_at({window.max.x - 7.5f, window.min.y + 9.5f});
  }

  test::FakeClock clock;
  KeyboardEditor editor;
  bool runtime_present = true;
  std::vector<EditorSave> saves;
  std::optional<double> repaint_within;
  KeyboardProfile own = profile_with({{0, KeyboardAction::VolumeUp}}, true);
  KeyboardProfile peer = profile_with({{5, KeyboardAction::Mute}});

 private:
  // Declared last, so the members that draw uses are built before the harness and destroyed after
  // it.
  test::UiHarness harness_;
};

TEST_F(EditorWindow, ClosingAfterEditsReturnsNothingAndReopeningReplacesThem) {
  editor.open_with(own, peer, "PC", "Mac");
  harness().frame();
  click("Use defaults");
  EXPECT_EQ(editor.working, KeyboardProfile{});
  // Leaving drops the edits: nothing is returned to the caller, and the next open_with brings own
  // back.
  click("Set up later");
  EXPECT_FALSE(editor.open);
  EXPECT_TRUE(saves.empty());

  editor.open_with(own, peer, "PC", "Mac");
  harness().frame();
  EXPECT_EQ(editor.working, own);
  editor.start_learning();
  click("Use defaults");
  // The title bar's button is a second way out and must end the same way, with no save and no
  // learning left running.
  click_close_button();
  EXPECT_FALSE(editor.open);
  EXPECT_FALSE(editor.learning);
  EXPECT_TRUE(saves.empty());
}

TEST_F(EditorWindow, DefaultsThenSaveSavesPlainFunctionKeys) {
  editor.open_with(own, peer, "PC", "Mac");
  harness().frame();
  click("Use defaults");
  // Saving does not switch the shortcuts on by itself: the default profile goes out as it is,
  // disabled.
  click("Save shortcuts");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0], (EditorSave{KeyboardTarget::ThisComputer, KeyboardProfile{}}));
  EXPECT_FALSE(saves[0].profile.enabled);
  EXPECT_FALSE(editor.open);  // a save closes the window
}

TEST_F(EditorWindow, SwitchingThroughTheRadiosKeepsBothKeyboardsEdits) {
  editor.open_with(own, peer, "PC", "Mac");
  harness().frame();
  click(key(3));
  click("Mute");  // a chip: slot 3 of this keyboard
  click("The keyboard plugged into the Mac");
  EXPECT_TRUE(editor.editing_other);
  // Switching puts the selection back on slot 0, which is why the Calculator chip further down
  // lands there without a key being clicked first.
  EXPECT_EQ(editor.selected, 0u);
  EXPECT_TRUE(has("Editing the Mac keyboard. Saving sends these shortcuts to the Mac."));
  // The label begins with an icon glyph and two spaces, and the lookup has to include them.
  EXPECT_FALSE(find(std::string("\xEE\x8B\x98  Detect my keys")).enabled);
  EXPECT_TRUE(has("Key detection works in Velnor on the Mac, where this keyboard is plugged in."));
  click("Calculator");  // slot 0 of the other keyboard
  click("The keyboard plugged into this PC");
  EXPECT_EQ(editor.working.slots[3].action, KeyboardAction::Mute);
  click("The keyboard plugged into the Mac");
  EXPECT_EQ(editor.working.slots[0].action, KeyboardAction::Calculator);
  EXPECT_EQ(editor.working.slots[5].action, KeyboardAction::Mute);
  // One click gives one save, for the keyboard on show; the Mute edit made to this keyboard is not
  // sent with it.
  click("Save shortcuts");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].target, KeyboardTarget::OtherComputer);
}

TEST_F(EditorWindow, TheOtherKeyboardWithoutACurrentReportStaysEditableButCannotBeSaved) {
  editor.open_with(own, std::nullopt, "PC", "Mac");
  harness().frame();
  click("The keyboard plugged into the Mac");
  EXPECT_TRUE(has("Connect the Mac to edit its keyboard from here. Each keyboard keeps its own shortcuts."));
  // With no profile ever received there is nothing to edit, so this control is left out, not
  // merely disabled.
  EXPECT_FALSE(has("Use my custom shortcuts"));

  editor.accept_peer_profile(peer);
  // A report that is then lost differs from never having had one: the last known profile stays
  // editable, but Save is disabled because peer_profile_current is false.
  editor.accept_peer_profile(std::nullopt);
  harness().frame();
  EXPECT_TRUE(find("Use my custom shortcuts").enabled);
  EXPECT_FALSE(find("Save shortcuts").enabled);
  click("Save shortcuts");
  EXPECT_TRUE(saves.empty());
}

TEST_F(EditorWindow, AChipClickedWithNoKeyClickedAssignsTheFirstSlot) {
  editor.open_with(profile_with({}), peer, "PC", "Mac");
  harness().frame();
  EXPECT_EQ(find("Use my custom shortcuts").value, "false");
  // The selection starts at slot 0, so the chip has a target from the start. Assigning also turns
  // enabled on, from the false shown just before.
  click("Show desktop");
  EXPECT_EQ(editor.working.slots[0].action, KeyboardAction::ShowDesktop);
  EXPECT_TRUE(editor.working.enabled);
  harness().frame();
  EXPECT_TRUE(has("F1 · Show desktop · listens for F1"));
}

TEST_F(EditorWindow, DraggingKeysMovesSwapsOrLeavesActionsAlone) {
  editor.open_with(profile_with({{0, KeyboardAction::VolumeUp}, {1, KeyboardAction::Mute}}), peer, "PC", "Mac");
  harness().frame();
  drag(key(0), key(6));  // onto an empty key: moved
  EXPECT_FALSE(editor.working.slots[0].action);
  EXPECT_EQ(editor.working.slots[6].action, KeyboardAction::VolumeUp);
  EXPECT_EQ(editor.selected, 6u);
  EXPECT_TRUE(editor.working.enabled);

  // Both actions survive the swap: VolumeUp goes to slot 1 and Mute comes back to slot 6.
  drag(key(6), key(1));  // onto a key with an action: swapped
  EXPECT_EQ(editor.working.slots[1].action, KeyboardAction::VolumeUp);
  EXPECT_EQ(editor.working.slots[6].action, KeyboardAction::Mute);
  EXPECT_EQ(editor.working.slots[1].trigger, KeyCode::F2);  // triggers never move

  // Selects a key other than slot 1, because a drop selects its target: if the drop below counted,
  // the selection would move to 1.
  click(key(4));
  const KeyboardProfile before = editor.working;
  // Onto itself: dragged past the toolkit's threshold and let go on the same key.
  const Rect source = find(key(1)).rect;
  const Point middle{(source.min.x + source.max.x) / 2, (source.min.y + source.max.y) / 2};
  // The offset of 10 and 12 is still inside the key. Keys are at least (540 - 151) / 12, about
  // 32.4, wide and 46 high, so from the middle there are 16.2 and 23 to spare.
  harness().drag_between(middle, {middle.x + 10, middle.y + 12});
  EXPECT_EQ(editor.working, before);
  EXPECT_EQ(editor.selected, 4u);
}

TEST_F(EditorWindow, DroppingAChipAssignsAndDroppingAKeyOnThePaletteClears) {
  editor.open_with(profile_with({{2, KeyboardAction::Mute}}), peer, "PC", "Mac");
  harness().frame();
  drag("Calculator", key(9));
  EXPECT_EQ(editor.working.slots[9].action, KeyboardAction::Calculator);
  EXPECT_EQ(editor.selected, 9u);
  EXPECT_TRUE(editor.working.enabled);

  // Set back by hand, because the chip dropped above turned it on.
  editor.working.enabled = false;
  // The chip under the drop does not matter: a key let go on Dictate is cleared, not given
  // Dictate.
  drag(key(2), "Dictate");
  EXPECT_FALSE(editor.working.slots[2].action);
  EXPECT_EQ(editor.selected, 2u);
  EXPECT_FALSE(editor.working.enabled);  // clearing does not switch the shortcuts on
}

TEST_F(EditorWindow, ADuplicateChosenFromTheListBlocksSaving) {
  editor.open_with(profile_with({{0, KeyboardAction::VolumeUp}, {1, KeyboardAction::Mute}}), peer, "PC", "Mac");
  editor.working.enabled = false;
  harness().frame();
  click(key(1));
  click("keyboard-trigger");
  harness().frame();  // the list takes its place below the box one frame after it opens
  // Picking a trigger by hand leaves the other slot alone, unlike a learned key, which is taken
  // away from its old slot. Both slots have an action, so F1 now conflicts and saving is blocked
  // even with the shortcuts off.
  click_selectable("F1");
  EXPECT_EQ(editor.working.slots[1].trigger, KeyCode::F1);
  EXPECT_EQ(editor.working.slots[0].trigger, KeyCode::F1);  // others unchanged
  EXPECT_FALSE(editor.working.enabled);
  harness().frame();
  EXPECT_TRUE(has("Two actions use the same key. Choose a different key or clear one slot."));
  EXPECT_FALSE(find("Save shortcuts").enabled);
}

TEST_F(EditorWindow, ClickingAKeyWhileLearningMovesOnlyTheSelection) {
  editor.open_with(own, peer, "PC", "Mac");
  harness().frame();
  click(std::string("\xEE\x8B\x98  Detect my keys"));
  EXPECT_EQ(editor.learning, 0u);
  harness().frame();  // the prompt replaces the button row from the next frame on
  EXPECT_TRUE(has("Press the key in the F1 position — key 1 of 12. Its usual action is paused while Velnor listens."));
  // About 30 frames a second, which keeps the time-based pulse of the slot being learned moving.
  EXPECT_EQ(repaint_within, 0.033);
  // selected and learning are separate: the next detected key still goes to slot 0, the learning
  // position, and the selection then jumps to slot 1 to follow learning again.
  click(key(7));
  EXPECT_EQ(editor.selected, 7u);
  EXPECT_EQ(editor.learning, 0u);
  editor.apply_detected_key(KeyCode::BrightnessDown, clock.now());
  EXPECT_EQ(editor.working.slots[0].trigger, KeyCode::BrightnessDown);
  EXPECT_EQ(editor.selected, 1u);
  click("Skip this key");
  EXPECT_EQ(editor.learning, 2u);
  click("Stop");
  EXPECT_FALSE(editor.learning);
}

TEST_F(EditorWindow, DetectionNeedsARuntimeAndThisKeyboard) {
  // Passed to show_window on each frame. This computer's own keyboard is on show, so the missing
  // runtime is what disables the detection buttons here.
  runtime_present = false;
  editor.open_with(own, peer, "PC", "Mac");
  harness().frame();
  EXPECT_FALSE(find(std::string("\xEE\x8B\x98  Detect my keys")).enabled);
  EXPECT_FALSE(find("Detect this key").enabled);
  EXPECT_TRUE(has("Turn on Velnor and grant its permissions to detect keys."));
  EXPECT_TRUE(has("Live test: press any top-row key to see what Velnor receives."));
}

TEST_F(EditorWindow, SingleKeyDetectionCountsDownAndReportsTheMissingKeyOnce) {
  editor.open_with(own, peer, "PC", "Mac");
  harness().frame();
  click(key(2));
  click("Detect this key");
  EXPECT_TRUE(editor.wants_key_detection(clock.now()));
  EXPECT_TRUE(has("Press the key in the F3 position now. Listening for 10 seconds…"));
  // Four frames a second are enough for a countdown in seconds, far fewer than the learning pulse
  // asks for.
  EXPECT_EQ(repaint_within, 0.25);

  // Brings the time exactly to the deadline, which counts as expired. The frame that notices it
  // clears detect_until and shows the message; the next one has no detection left to expire, so
  // the message is gone.
  clock.advance(kSingleKeyDetection);
  harness().frame();
  EXPECT_TRUE(has("No supported key detected. Try Fn with the key, or choose its name above."));
  EXPECT_FALSE(editor.detect_until);
  harness().frame();
  EXPECT_FALSE(has("No supported key detected. Try Fn with the key, or choose its name above."));
  // Detection is over, so the late key leaves slot 2 on its default F3.
  editor.apply_detected_key(KeyCode::VolumeUp, clock.now());
  EXPECT_EQ(editor.working.slots[2].trigger, KeyCode::F3);
}

TEST_F(EditorWindow, TheLiveTestShowsAnUnknownKeysCode) {
  editor.open_with(own, peer, "PC", "Mac");
  // Neither learning nor detection is running, yet the key is still recorded as last_key, which is
  // what the live test shows.
  editor.apply_detected_key(KeyCode::unknown(183), clock.now());
  harness().frame();
  EXPECT_TRUE(has("\xEE\x8B\x98 Live test"));
  EXPECT_TRUE(has("Unrecognized key (code 183) — Velnor can't use this key yet. Note the code so support can add it."));
}

// A window shorter than the page would like (here opened on a short screen that then grew) keeps
// its buttons inside it: the page scrolls instead.
TEST_F(EditorWindow, AShorterWindowKeepsItsButtonsInside) {
  // Opening on a screen 520 high limits the window to 520 - 100 = 420, and the check below expects
  // it to stay under 520 once the screen has grown to 1000. A page sized for the new screen would
  // push the buttons past the window's bottom edge.
  harness().set_display_size({820, 520});
  editor.open_with(own, peer, "PC", "Mac");
  harness().frame(2);
  harness().set_display_size({820, 1000});
  harness().frame(3);
  const Rect window = find(kWindow).rect;
  ASSERT_LT(window.height(), 520);
  for (const char* button : {"Save shortcuts", "Use defaults", "Set up later"}) {
    EXPECT_LE(find(button).rect.max.y, window.max.y) << button;
  }
  // Closing through the button shows that it can be reached with the mouse, not just that its rect
  // fits.
  click("Set up later");
  EXPECT_FALSE(editor.open);
}

// A screen of 300 by 250 falls below the limits of editor_window_size: 300 - 56 = 244 is raised to
// 260, and 250 - 100 = 150 to 180.
class SmallScreenEditorWindow : public EditorWindow {
 protected:
  SmallScreenEditorWindow() : EditorWindow({300, 250}) {}
};

TEST_F(SmallScreenEditorWindow, KeepsItsMinimumSize) {
  editor.open_with(own, peer, "PC", "Mac");
  harness().frame(2);
  const Rect window = find(kWindow).rect;
  EXPECT_FLOAT_EQ(window.width(), 260);
  EXPECT_FLOAT_EQ(window.height(), 180);
  // The panorama is never narrower than 540, so in a window 260 wide it has to scroll, and the
  // hint tells the user so.
  EXPECT_TRUE(has("Scroll sideways to see all 12 function keys."));
}

}  // namespace
}  // namespace brindlepot::app
