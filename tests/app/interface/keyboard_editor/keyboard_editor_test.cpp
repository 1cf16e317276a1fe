/*
 * Drives KeyboardEditor as a plain state machine with no window: the tests set its fields, call
 * its methods and pass in the time from a fake clock. working is the profile being edited, while
 * this_profile and other_profile hold the two keyboards' copies; switch_keyboard stores the shown
 * edits in one and loads the other. Profiles from the peer arrive through accept_own_profile and
 * accept_peer_profile. A detected key goes to apply_detected_key, which may use it for learning,
 * for single key detection or just as the last key seen. open_with comes first, since it loads the
 * profiles and labels.
 */
#include "app/interface/keyboard_editor/keyboard_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>
#include <vector>

#include "profiles.h"
#include "support/fake_clock.h"

namespace brindlepot::app {
namespace {

using core::KeyboardAction;
using core::KeyboardProfile;
using core::KeyCode;

// Takes pairs of slot and action. The tests below count on the slots keeping their default
// triggers, F1 in slot 0 up to F12 in slot 11.
KeyboardProfile profile_with(std::vector<std::pair<std::size_t, KeyboardAction>> actions, bool enabled = true) {
  return test::profile_with(std::move(actions), enabled);
}

// Starts each test with the editor open on both keyboards. The two profiles use different slots, 0
// and 5, so a mix-up between them shows in a comparison. Both are initialised as members before
// SetUp hands them over.
class KeyboardEditorState : public ::testing::Test {
 protected:
  void SetUp() override { editor.open_with(own, peer, "PC", "Mac"); }

  test::FakeClock clock;
  KeyboardEditor editor;
  KeyboardProfile own = profile_with({{0, KeyboardAction::VolumeUp}});
  KeyboardProfile peer = profile_with({{5, KeyboardAction::Mute}});
};

TEST_F(KeyboardEditorState, OpeningReplacesEverythingEarlierEditsLeft) {
  editor.working.slots[2].action = KeyboardAction::Calculator;
  editor.selected = 7;
  editor.status = "All 12 keys learned. Drop actions onto them, then save.";
  editor.last_key = KeyCode::F3;
  editor.switch_keyboard(true);
  editor.open = false;

  // No peer profile this time, so a copy left from the first opening would show as other_profile
  // still having a value.
  editor.open_with(own, std::nullopt, "PC", "other computer");
  EXPECT_TRUE(editor.open);
  EXPECT_FALSE(editor.editing_other);
  EXPECT_EQ(editor.working, own);
  EXPECT_EQ(editor.this_profile, own);
  EXPECT_FALSE(editor.other_profile.has_value());
  EXPECT_FALSE(editor.peer_profile_current);
  EXPECT_EQ(editor.selected, 0u);
  // These are optionals, so each counts as true when it holds a value, even a learning position of
  // 0.
  EXPECT_FALSE(editor.status || editor.last_key || editor.learning || editor.detect_until);
  EXPECT_EQ(editor.other_label, "other computer");
}

TEST_F(KeyboardEditorState, SwitchingKeepsTheEditsOfBothKeyboardsAndResetsTheRest) {
  editor.working.slots[1].action = KeyboardAction::PlayPause;  // this keyboard
  // Has to store the PlayPause edit before loading the peer's copy, or the check after switching
  // back would fail.
  editor.switch_keyboard(true);
  EXPECT_EQ(editor.working, peer);
  editor.working.slots[9].action = KeyboardAction::Dictate;  // the other keyboard
  editor.selected = 9;
  // Learning and single key detection are both started, so the switch has to clear both.
  editor.start_learning();
  editor.start_detection(clock.now());
  editor.last_key = KeyCode::F4;
  editor.status = "status";

  editor.switch_keyboard(false);
  EXPECT_EQ(editor.working.slots[1].action, KeyboardAction::PlayPause);
  EXPECT_EQ(editor.selected, 0u);
  EXPECT_FALSE(editor.learning || editor.detect_until || editor.last_key || editor.status);

  editor.switch_keyboard(true);
  EXPECT_EQ(editor.working.slots[9].action, KeyboardAction::Dictate);
  EXPECT_EQ(editor.working.slots[5].action, KeyboardAction::Mute);
}

TEST_F(KeyboardEditorState, TheOtherKeyboardUnknownKeepsTheShownProfileAndParksNothing) {
  editor.open_with(own, std::nullopt, "PC", "Mac");
  editor.working.slots[3].action = KeyboardAction::Mute;
  const KeyboardProfile edited = editor.working;
  // There is nothing to load, so working goes on holding this keyboard's edits while the other one
  // is selected. They must not end up in other_profile, which would make up a profile the peer
  // never sent.
  editor.switch_keyboard(true);
  EXPECT_EQ(editor.working, edited);
  EXPECT_FALSE(editor.other_profile.has_value());
  editor.switch_keyboard(false);
  EXPECT_EQ(editor.working, edited);
}

TEST_F(KeyboardEditorState, TheOwnProfileFromThePeerReplacesUnsavedEditsOfThisKeyboard) {
  const KeyboardProfile from_peer = profile_with({{11, KeyboardAction::Calculator}});
  editor.working.slots[4].action = KeyboardAction::Mute;
  // For this keyboard the peer's version wins over unsaved edits, the opposite of how
  // accept_peer_profile treats edits of the other keyboard while it is shown.
  editor.accept_own_profile(from_peer);
  EXPECT_EQ(editor.working, from_peer);
  EXPECT_EQ(editor.this_profile, from_peer);

  // Shown the other keyboard, only the parked copy changes; it comes back on switching.
  editor.switch_keyboard(true);
  const KeyboardProfile shown = editor.working;
  editor.accept_own_profile(own);
  EXPECT_EQ(editor.working, shown);
  editor.switch_keyboard(false);
  EXPECT_EQ(editor.working, own);

  // Applied with the window closed as well.
  editor.open = false;
  editor.accept_own_profile(from_peer);
  EXPECT_EQ(editor.this_profile, from_peer);
}

TEST_F(KeyboardEditorState, APeerReportKeepsTheUsersEditsOfTheShownOtherKeyboard) {
  const KeyboardProfile reported = profile_with({{2, KeyboardAction::NextTrack}});
  editor.switch_keyboard(true);
  editor.working.slots[8].action = KeyboardAction::BrowserBack;
  const KeyboardProfile edited = editor.working;
  // The report lacks the BrowserBack edit in slot 8, so loading it would lose the user's work. It
  // still marks the peer's profile as current, which saving needs.
  editor.accept_peer_profile(reported);
  EXPECT_EQ(editor.working, edited);
  EXPECT_TRUE(editor.peer_profile_current);

  // An empty report means the peer's profile is no longer current: the edits stay on show, but
  // can_save turns false.
  editor.accept_peer_profile(std::nullopt);
  EXPECT_FALSE(editor.peer_profile_current);
  EXPECT_EQ(editor.working, edited);
  EXPECT_FALSE(editor.can_save());
}

TEST_F(KeyboardEditorState, APeerReportFillsAMissingOtherProfileOrReplacesAParkedOne) {
  const KeyboardProfile reported = profile_with({{2, KeyboardAction::NextTrack}});
  editor.open_with(own, std::nullopt, "PC", "Mac");
  editor.switch_keyboard(true);
  // other_profile was empty until now, so there are no edits of that keyboard to protect and the
  // report goes straight into working.
  editor.accept_peer_profile(reported);
  EXPECT_EQ(editor.working, reported);
  EXPECT_EQ(editor.other_profile, reported);
  EXPECT_TRUE(editor.can_save());

  // With this keyboard shown the parked copy is simply replaced.
  editor.switch_keyboard(false);
  editor.accept_peer_profile(peer);
  EXPECT_EQ(editor.other_profile, peer);
  EXPECT_EQ(editor.working, own);
}

TEST_F(KeyboardEditorState, DefaultsEndLearningAndDetectionButKeepSelectionAndStatus) {
  editor.selected = 4;
  editor.status = "kept";
  editor.start_detection(clock.now());
  editor.learning = 3;
  // Resets working alone; this_profile keeps the copy from opening, as the last check shows.
  editor.use_defaults();
  EXPECT_EQ(editor.working, KeyboardProfile{});
  EXPECT_FALSE(editor.working.enabled);
  EXPECT_FALSE(editor.learning || editor.detect_until);
  EXPECT_EQ(editor.selected, 4u);
  EXPECT_EQ(editor.status, "kept");
  EXPECT_EQ(editor.this_profile, own);
}

TEST_F(KeyboardEditorState, KeyDetectionIsWantedWhileLearningOrBeforeTheDeadline) {
  EXPECT_FALSE(editor.wants_key_detection(clock.now()));
  editor.start_detection(clock.now());
  EXPECT_TRUE(editor.wants_key_detection(clock.now() + std::chrono::milliseconds(9999)));
  // The deadline itself is already too late: 9999 ms is inside, the full kSingleKeyDetection is
  // not.
  EXPECT_FALSE(editor.wants_key_detection(clock.now() + kSingleKeyDetection));
  // Cleared so that learning alone has to keep detection wanted.
  editor.detect_until.reset();
  editor.start_learning();
  EXPECT_TRUE(editor.wants_key_detection(clock.now()));
  editor.open = false;
  EXPECT_FALSE(editor.wants_key_detection(clock.now()));
}

TEST_F(KeyboardEditorState, AKeyLearnedForTwoPositionsMovesToTheLaterOne) {
  editor.start_learning();
  editor.apply_detected_key(KeyCode::VolumeUp, clock.now());
  // The first press filled slot 0 and moved learning to slot 1. The repeat gives slot 0 its
  // default F1 back, so the two slots do not end up sharing a trigger, and learning goes on to
  // slot 2.
  editor.apply_detected_key(KeyCode::VolumeUp, clock.now());
  EXPECT_EQ(editor.working.slots[0].trigger, KeyCode::F1);
  EXPECT_EQ(editor.working.slots[1].trigger, KeyCode::VolumeUp);
  EXPECT_EQ(editor.learning, 2u);
  EXPECT_EQ(editor.selected, 2u);
  EXPECT_TRUE(editor.detection_rearm);
}

TEST_F(KeyboardEditorState, ALearnedKeyLeavesASlotFarFromTheLearningPosition) {
  editor.assign_trigger(9, KeyCode::MediaNext);
  editor.working.slots[9].action = KeyboardAction::NextTrack;
  editor.learning = 2;
  // Slot 9 lies ahead of learning position 2, so the search for the key's old owner cannot stop at
  // the slots already passed. Without it slots 2 and 9 would both listen for MediaNext.
  editor.apply_detected_key(KeyCode::MediaNext, clock.now());
  EXPECT_EQ(editor.working.slots[9].trigger, KeyCode::F10);
  EXPECT_EQ(editor.working.slots[9].action, KeyboardAction::NextTrack);  // actions stay
  EXPECT_EQ(editor.working.slots[2].trigger, KeyCode::MediaNext);
}

TEST_F(KeyboardEditorState, TheTwelfthKeyEndsLearningWithItsStatus) {
  editor.start_learning();
  const std::vector<KeyCode> keys = {KeyCode::BrightnessDown, KeyCode::BrightnessUp,   KeyCode::MissionControl,
                                     KeyCode::Launchpad,      KeyCode::Search,         KeyCode::Dictation,
                                     KeyCode::MediaPrevious,  KeyCode::MediaPlayPause, KeyCode::MediaNext,
                                     KeyCode::VolumeMute,     KeyCode::VolumeDown,     KeyCode::VolumeUp};
  // Twelve different keys fill slots 0 to 11. The last one leaves no next position, so learning
  // becomes empty and the selection stays on 11.
  for (const KeyCode key : keys) editor.apply_detected_key(key, clock.now());
  EXPECT_FALSE(editor.learning);
  EXPECT_EQ(editor.status, "All 12 keys learned. Drop actions onto them, then save.");
  EXPECT_EQ(editor.selected, 11u);
  for (std::size_t slot = 0; slot < keys.size(); ++slot) {
    EXPECT_EQ(editor.working.slots[slot].trigger, keys[slot]);
    EXPECT_TRUE(is_learned(editor.working, slot));
  }
}

TEST_F(KeyboardEditorState, SkippingTheTwelfthKeyEndsLearningWithoutText) {
  editor.learning = 11;
  // Skipping assigns nothing, so slot 11 keeps F12. The status for twelve learned keys would be
  // untrue here, hence none is set.
  editor.skip_learning_key();
  EXPECT_FALSE(editor.learning);
  EXPECT_FALSE(editor.status);
  EXPECT_EQ(editor.working.slots[11].trigger, KeyCode::F12);

  editor.learning = 4;
  editor.skip_learning_key();
  EXPECT_EQ(editor.learning, 5u);
  EXPECT_EQ(editor.selected, 5u);
}

TEST_F(KeyboardEditorState, KeysNoSlotCanUseDoNotAdvanceLearning) {
  editor.start_learning();
  // The unknown key is recorded but fits no slot, so learning waits at position 0 for another one.
  editor.apply_detected_key(KeyCode::unknown(255), clock.now());
  EXPECT_EQ(editor.last_key, KeyCode::unknown(255));
  EXPECT_EQ(editor.learning, 0u);
  // Emptied so that the check after A can tell an ignored key from a recorded one.
  editor.last_key.reset();
  editor.apply_detected_key(KeyCode::A, clock.now());
  EXPECT_EQ(editor.learning, 0u);
  EXPECT_FALSE(editor.last_key);  // ignored altogether
  EXPECT_EQ(editor.working, own);
}

TEST_F(KeyboardEditorState, AKeyDetectedWhileClosedChangesNothing) {
  editor.start_detection(clock.now());
  editor.open = false;
  // Copied after closing, with detection still pending, so a key that wrongly got through would
  // have a deadline to clear and a slot to change.
  const KeyboardEditor before = editor;
  editor.apply_detected_key(KeyCode::VolumeUp, clock.now());
  editor.apply_detected_key(KeyCode::unknown(7), clock.now());
  EXPECT_EQ(editor.working, before.working);
  EXPECT_EQ(editor.last_key, before.last_key);
  EXPECT_EQ(editor.detect_until, before.detect_until);
}

TEST_F(KeyboardEditorState, SingleKeyDetectionAssignsOnlyBeforeItsDeadline) {
  editor.selected = 3;
  editor.assign_trigger(7, KeyCode::VolumeMute);
  editor.start_detection(clock.now());
  clock.advance(std::chrono::seconds(9));
  // Nine seconds in is before the deadline, so the key goes to the selected slot 3, slot 7 falls
  // back to F8, and detection ends after this one key.
  editor.apply_detected_key(KeyCode::VolumeMute, clock.now());
  EXPECT_EQ(editor.working.slots[3].trigger, KeyCode::VolumeMute);
  EXPECT_EQ(editor.working.slots[7].trigger, KeyCode::F8);
  EXPECT_FALSE(editor.detect_until);

  editor.selected = 4;
  editor.start_detection(clock.now());
  // Lands exactly on the deadline. The late key must not be assigned, but it does clear the
  // pending detection.
  clock.advance(kSingleKeyDetection);
  editor.apply_detected_key(KeyCode::PrintScreen, clock.now());
  EXPECT_EQ(editor.working.slots[4].trigger, KeyCode::F5);
  EXPECT_EQ(editor.last_key, KeyCode::PrintScreen);  // the live test still shows it
  EXPECT_FALSE(editor.detect_until);
}

TEST(EditorWindowSize, FollowsTheScreenWithinItsLimits) {
  struct Case {
    float width, height;
    EditorWindowSize expected;
  };
  // The expected values fit width - 56 held between 260 and 650, height - 100 but at least 180,
  // and a page 100 less than that but at least 100. For 315 by 279, the results 259 and 179 are
  // raised to 260 and 180, and the page's 80 to 100.
  const std::vector<Case> cases = {
      {820, 720, {650, 620, 520}},
      {500, 400, {444, 300, 200}},
      {315, 279, {260, 180, 100}},
      {100, 50, {260, 180, 100}},
  };
  for (const Case& c : cases) {
    const EditorWindowSize size = editor_window_size(c.width, c.height);
    EXPECT_FLOAT_EQ(size.width, c.expected.width) << c.width;
    EXPECT_FLOAT_EQ(size.max_height, c.expected.max_height) << c.height;
    EXPECT_FLOAT_EQ(size.page_height, c.expected.page_height) << c.height;
  }
}

}  // namespace
}  // namespace brindlepot::app
