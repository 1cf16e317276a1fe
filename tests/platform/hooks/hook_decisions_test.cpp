#include "platform/hooks/hook_decisions.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/hooks/key_mapping.h"
#include "support/fake_clock.h"

namespace brindlepot::platform {
namespace {

using core::KeyCode;

constexpr core::ModifierSet kShift = core::kModifierShift;
constexpr core::ModifierSet kCtrl = core::kModifierControl;
constexpr core::ModifierSet kAlt = core::kModifierAlt;

// One key event fed to the keyboard hook and what must come of it.
struct Step {
  KeyCode key;
  bool pressed;
  bool swallowed;
  std::optional<CaptureEvent> event;
};

KeyChanged down(KeyCode key, core::ModifierSet mods = 0, bool repeat = false) { return {key, true, repeat, mods}; }
KeyChanged up(KeyCode key, core::ModifierSet mods = 0) { return {key, false, false, mods}; }

class HookFixture : public ::testing::Test {
 protected:
  void run(const std::vector<Step>& steps) {
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const Step& step = steps[i];
      const HookVerdict verdict = keyboard_hook_key(state, stats, step.key, step.pressed);
      EXPECT_EQ(verdict.swallow, step.swallowed) << "step " << i << " " << step.key.debug();
      EXPECT_EQ(verdict.event, step.event) << "step " << i << " " << step.key.debug();
    }
  }
  void hold_chord_modifiers() {
    run({{KeyCode::ControlLeft, true, false, down(KeyCode::ControlLeft, kCtrl)},
         {KeyCode::AltLeft, true, false, down(KeyCode::AltLeft, kCtrl | kAlt)},
         {KeyCode::ShiftLeft, true, false, down(KeyCode::ShiftLeft, kCtrl | kAlt | kShift)}});
  }

  test::FakeClock clock;
  CaptureState state{clock};
  CaptureStats stats;
};

using InterceptedKeyHook = HookFixture;

TEST_F(InterceptedKeyHook, AModifierHeldLetsTheShortcutKeyThrough) {
  state.intercepted_keys.replace(std::vector<KeyCode>{KeyCode::F5});
  run({
      {KeyCode::ControlLeft, true, false, down(KeyCode::ControlLeft, kCtrl)},
      {KeyCode::F5, true, false, down(KeyCode::F5, kCtrl)},
      {KeyCode::F5, false, false, up(KeyCode::F5, kCtrl)},
      {KeyCode::ControlLeft, false, false, up(KeyCode::ControlLeft)},
  });
}

TEST_F(InterceptedKeyHook, APlainPressIsSwallowedWithItsRepeatsAndRelease) {
  state.intercepted_keys.replace(std::vector<KeyCode>{KeyCode::F5});
  run({
      {KeyCode::F5, true, true, down(KeyCode::F5)},
      {KeyCode::F5, true, true, down(KeyCode::F5, 0, true)},
      // Shift pressed during the hold does not stop the repeats being swallowed.
      {KeyCode::ShiftLeft, true, false, down(KeyCode::ShiftLeft, kShift)},
      {KeyCode::F5, true, true, down(KeyCode::F5, kShift, true)},
      {KeyCode::F5, false, true, up(KeyCode::F5, kShift)},
      {KeyCode::ShiftLeft, false, false, up(KeyCode::ShiftLeft)},
      {KeyCode::F6, true, false, down(KeyCode::F6)},
  });
  EXPECT_EQ(stats.snapshot().input_dispatched, 7U);
}

TEST_F(InterceptedKeyHook, AKeyHeldWhileTheSetIsReplacedStillHasItsReleaseSwallowed) {
  state.intercepted_keys.replace(std::vector<KeyCode>{KeyCode::F5});
  run({{KeyCode::F5, true, true, down(KeyCode::F5)}});
  state.intercepted_keys.replace(std::vector<KeyCode>{KeyCode::F7});
  run({
      {KeyCode::F5, true, true, down(KeyCode::F5, 0, true)},
      {KeyCode::F5, false, true, up(KeyCode::F5)},
      {KeyCode::F5, true, false, down(KeyCode::F5)},
      {KeyCode::F5, false, false, up(KeyCode::F5)},
  });
  // Cleared the same way by stop: the held key's release is still hidden.
  run({{KeyCode::F7, true, true, down(KeyCode::F7)}});
  state.intercepted_keys.clear();
  run({{KeyCode::F7, false, true, up(KeyCode::F7)}});
}

TEST_F(InterceptedKeyHook, AConfiguredModifierIsNeverSwallowed) {
  state.intercepted_keys.replace(std::vector<KeyCode>{KeyCode::ShiftLeft, KeyCode::ShiftLeft});
  run({
      {KeyCode::ShiftLeft, true, false, down(KeyCode::ShiftLeft, kShift)},
      {KeyCode::ShiftLeft, false, false, up(KeyCode::ShiftLeft)},
  });
}

TEST_F(InterceptedKeyHook, CapturingSwallowsEveryKeyAndStillReportsIt) {
  state.capturing = true;
  run({
      {KeyCode::A, true, true, down(KeyCode::A)},
      {KeyCode::A, false, true, up(KeyCode::A)},
  });
}

using EmergencyChordHook = HookFixture;

TEST_F(EmergencyChordHook, OneEventPerPressAutoRepeatsAndReleaseSwallowed) {
  hold_chord_modifiers();
  run({
      {KeyCode::Escape, true, true, EmergencyChord{}},
      {KeyCode::Escape, true, true, std::nullopt},
      {KeyCode::Escape, true, true, std::nullopt},
      {KeyCode::Escape, false, true, std::nullopt},
      {KeyCode::Escape, true, true, EmergencyChord{}},
      {KeyCode::Escape, false, true, std::nullopt},
  });
  EXPECT_FALSE(state.emergency_latch);
  EXPECT_FALSE(state.pressed_keys.is_repeat(KeyCode::Escape));
}

TEST_F(EmergencyChordHook, AModifierReleasedFirstDoesNotDisarmTheNextChord) {
  hold_chord_modifiers();
  run({
      {KeyCode::Escape, true, true, EmergencyChord{}},
      {KeyCode::ShiftLeft, false, false, up(KeyCode::ShiftLeft, kCtrl | kAlt)},
      // Auto-repeat of the chord's Escape, now without Shift: still the chord's, still hidden.
      {KeyCode::Escape, true, true, std::nullopt},
      // An ordinary release: reported, and passed on since nothing is captured.
      {KeyCode::Escape, false, false, up(KeyCode::Escape, kCtrl | kAlt)},
      {KeyCode::ShiftLeft, true, false, down(KeyCode::ShiftLeft, kCtrl | kAlt | kShift)},
      {KeyCode::Escape, true, true, EmergencyChord{}},
      {KeyCode::Escape, false, true, std::nullopt},
  });
}

TEST_F(EmergencyChordHook, AnEscapeAlreadyHeldIsNotAFreshChord) {
  run({{KeyCode::Escape, true, false, down(KeyCode::Escape)}});
  hold_chord_modifiers();
  run({
      {KeyCode::Escape, true, false, down(KeyCode::Escape, kCtrl | kAlt | kShift, true)},
      // Its release belongs to the reported press, so it is reported too.
      {KeyCode::Escape, false, false, up(KeyCode::Escape, kCtrl | kAlt | kShift)},
      {KeyCode::Escape, true, true, EmergencyChord{}},
  });
}

TEST_F(EmergencyChordHook, NeedsControlAltAndShiftAndIgnoresMeta) {
  run({
      {KeyCode::ControlLeft, true, false, down(KeyCode::ControlLeft, kCtrl)},
      {KeyCode::ShiftRight, true, false, down(KeyCode::ShiftRight, kCtrl | kShift)},
      {KeyCode::Escape, true, false, down(KeyCode::Escape, kCtrl | kShift)},
      {KeyCode::Escape, false, false, up(KeyCode::Escape, kCtrl | kShift)},
      {KeyCode::MetaLeft, true, false, down(KeyCode::MetaLeft, kCtrl | kShift | core::kModifierMeta)},
      {KeyCode::AltRight, true, false, down(KeyCode::AltRight, kCtrl | kShift | kAlt | core::kModifierMeta)},
      {KeyCode::Escape, true, true, EmergencyChord{}},
  });
}

TEST_F(EmergencyChordHook, StillSwallowedAndReportedOnceWhileCapturingWithRawInput) {
  state.capturing = true;
  state.raw_input_active = true;
  run({
      {KeyCode::ControlLeft, true, true, std::nullopt},
      {KeyCode::AltLeft, true, true, std::nullopt},
      {KeyCode::ShiftLeft, true, true, std::nullopt},
      {KeyCode::Escape, true, true, EmergencyChord{}},
      {KeyCode::Escape, true, true, std::nullopt},
      {KeyCode::Escape, false, true, std::nullopt},
  });
}

using RawInputHook = HookFixture;

TEST_F(RawInputHook, TheHookReportsOnlyMediaKeysAndRawInputTheRest) {
  state.raw_input_active = true;
  run({
      {KeyCode::A, true, false, std::nullopt},
      {KeyCode::VolumeUp, true, false, down(KeyCode::VolumeUp)},
  });
  EXPECT_EQ(raw_input_key(state, stats, KeyCode::VolumeUp, true), std::nullopt);
  EXPECT_EQ(raw_input_key(state, stats, KeyCode::A, true), CaptureEvent(down(KeyCode::A)));
  EXPECT_EQ(raw_input_key(state, stats, KeyCode::A, true), CaptureEvent(down(KeyCode::A, 0, true)));
  EXPECT_EQ(raw_input_key(state, stats, KeyCode::ShiftRight, true), CaptureEvent(down(KeyCode::ShiftRight, kShift)));
  EXPECT_EQ(raw_input_key(state, stats, KeyCode::ShiftRight, false), CaptureEvent(up(KeyCode::ShiftRight)));
}

// The hook sees each key event first and raw input the same event right after it.
TEST_F(RawInputHook, TheChordsEscapeIsNotReportedByRawInputEither) {
  state.raw_input_active = true;
  auto both = [this](KeyCode key, bool pressed) {
    std::vector<CaptureEvent> events;
    if (auto hook = keyboard_hook_key(state, stats, key, pressed).event) events.push_back(*hook);
    if (auto raw = raw_input_key(state, stats, key, pressed)) events.push_back(*raw);
    return events;
  };
  for (KeyCode key : {KeyCode::ControlLeft, KeyCode::AltLeft, KeyCode::ShiftLeft}) both(key, true);
  EXPECT_EQ(both(KeyCode::Escape, true), std::vector<CaptureEvent>{EmergencyChord{}});
  EXPECT_EQ(both(KeyCode::Escape, true), std::vector<CaptureEvent>{});
  EXPECT_EQ(both(KeyCode::Escape, false), std::vector<CaptureEvent>{});
  both(KeyCode::ShiftLeft, false);
  EXPECT_EQ(both(KeyCode::Escape, true), std::vector<CaptureEvent>{down(KeyCode::Escape, kCtrl | kAlt)});
  EXPECT_EQ(both(KeyCode::Escape, false), std::vector<CaptureEvent>{up(KeyCode::Escape, kCtrl | kAlt)});
}

TEST_F(RawInputHook, AKeyTheHookMissedAsksForItsReinstallation) {
  EXPECT_TRUE(keyboard_hook_decision(state, stats, kWmKeyDown, 0x41, false, false).event);
  EXPECT_FALSE(raw_key_packet_needs_hook_restore(state));
  EXPECT_TRUE(raw_key_packet_needs_hook_restore(state));
  state.hook_key_count = state.raw_key_count.load();
  EXPECT_FALSE(keyboard_hook_decision(state, stats, kWmKeyUp, 0x41, false, false).swallow);
  EXPECT_FALSE(raw_key_packet_needs_hook_restore(state));
}

TEST_F(RawInputHook, KeyMessagesAreTranslatedAndForeignOnesPassed) {
  state.capturing = true;
  const HookVerdict injected = keyboard_hook_decision(state, stats, kWmKeyDown, 0x41, false, true);
  EXPECT_EQ(injected, HookVerdict{});
  EXPECT_EQ(keyboard_hook_decision(state, stats, 0x0102, 0x41, false, false), HookVerdict{});
  EXPECT_EQ(state.hook_key_count, 0U);
  const HookVerdict sys = keyboard_hook_decision(state, stats, kWmSysKeyDown, kVkReturn, true, false);
  EXPECT_EQ(sys.event, CaptureEvent(down(KeyCode::NumpadEnter)));
  EXPECT_TRUE(sys.swallow);
  EXPECT_EQ(state.hook_key_count, 1U);
}

class MouseHook : public HookFixture {
 protected:
  HookVerdict move_to(std::int32_t x, std::int32_t y) {
    return mouse_hook_decision(state, stats, kWmMouseMove, {x, y}, 0, false);
  }
  HookVerdict message(std::uint32_t msg, std::uint32_t data) {
    return mouse_hook_decision(state, stats, msg, {0, 0}, data, false);
  }
};

TEST_F(MouseHook, TheFirstMoveOfTheProcessOnlyLearnsThePosition) {
  EXPECT_EQ(move_to(100, 100), HookVerdict{});
  EXPECT_EQ(stats.snapshot().motion_zero_delta, 1U);
  EXPECT_EQ(move_to(103, 99).event, CaptureEvent(PointerMotion{3, -1, 103, 99}));
  EXPECT_EQ(stats.snapshot().motion_dispatched, 1U);
}

TEST_F(MouseHook, CapturingWithoutRawInputMeasuresFromTheParkPointAndRecenters) {
  state.capturing = true;
  state.park_point.store({960, 540});
  const HookVerdict verdict = move_to(965, 540);
  EXPECT_EQ(verdict.event, CaptureEvent(PointerMotion{5, 0, 965, 540}));
  EXPECT_TRUE(verdict.swallow);
  EXPECT_TRUE(verdict.recenter);
  EXPECT_EQ(state.last_position.load(), (PixelPoint{960, 540}));
  // A move onto the park point itself reports nothing and needs no recentering.
  EXPECT_EQ(move_to(960, 540), (HookVerdict{.swallow = true}));
}

TEST_F(MouseHook, CapturingWithRawInputLeavesMotionToRawInput) {
  state.capturing = true;
  state.raw_input_active = true;
  state.last_position.store({400, 300});
  EXPECT_EQ(move_to(410, 300), (HookVerdict{.swallow = true}));
  EXPECT_EQ(raw_input_motion(state, stats, 3, -2, false), CaptureEvent(PointerMotion{3, -2, 400, 300}));
  EXPECT_EQ(raw_input_motion(state, stats, 0, 0, false), std::nullopt);
  EXPECT_EQ(raw_input_motion(state, stats, 3, -2, true), std::nullopt);
  state.capturing = false;
  EXPECT_EQ(raw_input_motion(state, stats, 3, -2, false), std::nullopt);
  EXPECT_EQ(stats.snapshot().motion_callbacks, 2U);
}

TEST_F(MouseHook, ButtonsAndWheels) {
  auto high = [](std::int16_t word) { return static_cast<std::uint32_t>(static_cast<std::uint16_t>(word)) << 16U; };
  EXPECT_EQ(message(kWmMouseWheel, high(-240)).event, CaptureEvent(WheelScrolled{0, -2}));
  EXPECT_EQ(message(kWmMouseHWheel, high(60)).event, CaptureEvent(WheelScrolled{0.5, 0}));
  EXPECT_EQ(message(kWmXButtonDown, high(1)).event, CaptureEvent(ButtonChanged{core::MouseButton::Back, true}));
  EXPECT_EQ(message(kWmXButtonUp, high(2)).event, CaptureEvent(ButtonChanged{core::MouseButton::Forward, false}));
  EXPECT_EQ(message(kWmRButtonDown, 0).event, CaptureEvent(ButtonChanged{core::MouseButton::Right, true}));
  EXPECT_FALSE(message(kWmLButtonUp, 0).swallow);
  state.capturing = true;
  EXPECT_TRUE(message(kWmMButtonUp, 0).swallow);
  // Unknown messages report nothing but are hidden too while capturing.
  EXPECT_EQ(message(0x02A3, 0), (HookVerdict{.swallow = true}));
}

TEST_F(MouseHook, OurOwnMovesPassEvenWhileCapturing) {
  state.capturing = true;
  EXPECT_EQ(mouse_hook_decision(state, stats, kWmMouseMove, {5, 5}, 0, true), HookVerdict{});
  EXPECT_EQ(mouse_hook_decision(state, stats, kWmLButtonDown, {5, 5}, 0, true), HookVerdict{});
  EXPECT_EQ(state.marked_moves_seen, 1U);
  EXPECT_EQ(stats.snapshot().callbacks, 2U);
  EXPECT_EQ(stats.snapshot().motion_callbacks, 0U);
}

}  // namespace
}  // namespace brindlepot::platform
