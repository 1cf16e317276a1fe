/*
 * Checks how key messages from the peer become key events on this computer, and how inputs that
 * are down are remembered so that they can be let go. PeerKeyboard keeps state between messages:
 * the key it holds, the modifiers the peer reports and those it has injected, so the result of a
 * message depends on the ones before it. The sequence tests therefore feed a list of messages to
 * one keyboard and compare the events after each step. The set of held inputs and the function
 * that works out modifier changes are also tested on their own.
 */
#include "app/engine/peer_keyboard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/engine/held_inputs.h"

namespace brindlepot::app {
namespace {

using core::KeyCode;
using core::MouseButton;

KeyEvent press(KeyCode key) {
  return {key, true};
}
KeyEvent release(KeyCode key) {
  return {key, false};
}

// The setters return whether the state changed, so a caller can ignore duplicate presses and
// releases of keys that are not down. Draining follows a fixed order and not the order of
// pressing: Z went down first but A is released before it, unknown keys come last by their code,
// 65 before 70, and Left precedes Forward.
TEST(HeldInputs, RecordsChangesOnlyAndDrainsInKeyAndButtonOrder) {
  HeldInputs held;
  EXPECT_TRUE(held.set_key(KeyCode::Z, true));
  EXPECT_FALSE(held.set_key(KeyCode::Z, true));
  EXPECT_TRUE(held.set_key(KeyCode::unknown(70), true));
  EXPECT_TRUE(held.set_key(KeyCode::unknown(65), true)) << "Unknown keys with other codes are other keys";
  EXPECT_TRUE(held.set_key(KeyCode::A, true));
  EXPECT_FALSE(held.set_key(KeyCode::B, false)) << "a release of a key not held changes nothing";
  EXPECT_TRUE(held.set_button(MouseButton::Forward, true));
  EXPECT_TRUE(held.set_button(MouseButton::Left, true));
  EXPECT_FALSE(held.set_button(MouseButton::Left, true));

  // Draining also empties the set, so the same release cannot be handed out twice.
  const HeldInputs::Releases releases = held.drain_releases();
  EXPECT_EQ(releases.keys, (std::vector<KeyEvent>{release(KeyCode::A), release(KeyCode::Z),
                                                  release(KeyCode::unknown(65)), release(KeyCode::unknown(70))}));
  EXPECT_EQ(releases.buttons, (std::vector<MouseButton>{MouseButton::Left, MouseButton::Forward}));
  EXPECT_TRUE(held.empty());
  EXPECT_TRUE(held.drain_releases().keys.empty());
}

// The function compares the modifiers now down with the wanted ones and returns the events between
// them. Going from Control+Shift to Alt+Shift, Shift is in both and gets no event, Control is
// released, then Alt is pressed. The first argument is updated in place to the new state, and the
// left-hand key is used for each modifier.
TEST(ModifierTransitions, ReleasesComeBeforePressesInControlAltShiftMetaOrder) {
  core::ModifierSet current = core::kModifierControl | core::kModifierShift;
  EXPECT_EQ(modifier_transitions(current, core::kModifierAlt | core::kModifierShift),
            (std::vector<KeyEvent>{release(KeyCode::ControlLeft), press(KeyCode::AltLeft)}));
  EXPECT_EQ(current, core::kModifierAlt | core::kModifierShift);

  current = core::kModifierMask;
  EXPECT_EQ(modifier_transitions(current, 0),
            (std::vector<KeyEvent>{release(KeyCode::ControlLeft), release(KeyCode::AltLeft),
                                   release(KeyCode::ShiftLeft), release(KeyCode::MetaLeft)}));
  // The call before this one left the current set at 0, so only presses can follow. Bit 16 belongs
  // to none of the four modifiers and must not become a key event.
  EXPECT_EQ(modifier_transitions(current, core::kModifierMeta | core::kModifierShift | 16),
            (std::vector<KeyEvent>{press(KeyCode::ShiftLeft), press(KeyCode::MetaLeft)}))
      << "bits outside the four modifiers inject nothing";
}

// One Key message of the peer and the events it must inject.
struct Step {
  KeyCode key;
  bool pressed;
  // The modifiers the peer reports along with the key, with the key's own effect included:
  // pressing ControlLeft comes with Control set, releasing it with 0.
  core::ModifierSet modifiers;
  bool repeat;
  // An empty list means that the message must inject nothing.
  std::vector<KeyEvent> expected;
};

struct Sequence {
  // Also becomes part of the test's name in GoogleTest, so it must be unique and contain only
  // letters and digits.
  std::string name;
  // Turns on the translation of Command shortcuts into Control shortcuts; with false, Meta is
  // passed on as Meta.
  bool peer_is_macos;
  std::vector<Step> steps;
};

class PeerKeyboardSequences : public ::testing::TestWithParam<Sequence> {};

void PrintTo(const Sequence& sequence, std::ostream* out) {
  *out << sequence.name;
}

TEST_P(PeerKeyboardSequences, InjectsTheExpectedEvents) {
  // One keyboard serves the whole sequence, because later steps build on the modifiers and the
  // held key left by earlier ones.
  PeerKeyboard keyboard(GetParam().peer_is_macos);
  int index = 0;
  for (const Step& step : GetParam().steps) {
    EXPECT_EQ(keyboard.translate(step.key, step.pressed, step.modifiers, step.repeat), step.expected)
        << "step " << index;
    ++index;
  }
}

constexpr core::ModifierSet kCtrl = core::kModifierControl;
constexpr core::ModifierSet kMeta = core::kModifierMeta;
constexpr core::ModifierSet kShift = core::kModifierShift;

// For Command+C from a Mac, Meta goes down first, since the letter is not known yet. When C
// arrives, Meta is released and Control pressed before C; when C goes up, Control is released and
// Meta pressed again, because the peer still holds it. While a key is held, modifier changes wait:
// Shift pressed during A is injected only after the release of A. A repeat counts only for the
// held key, yet the release of B is passed on although its press never was.
INSTANTIATE_TEST_SUITE_P(
    Keys, PeerKeyboardSequences,
    ::testing::Values(Sequence{"ControlShortcutFromWindows",
                               false,
                               {{KeyCode::ControlLeft, true, kCtrl, false, {press(KeyCode::ControlLeft)}},
                                {KeyCode::C, true, kCtrl, false, {press(KeyCode::C)}},
                                {KeyCode::C, false, kCtrl, false, {release(KeyCode::C)}},
                                {KeyCode::ControlLeft, false, 0, false, {release(KeyCode::ControlLeft)}}}},
                      Sequence{"CommandLetterFromMacArrivesAsControl",
                               true,
                               {{KeyCode::MetaLeft, true, kMeta, false, {press(KeyCode::MetaLeft)}},
                                {KeyCode::C,
                                 true,
                                 kMeta,
                                 false,
                                 {release(KeyCode::MetaLeft), press(KeyCode::ControlLeft), press(KeyCode::C)}},
                                {KeyCode::C,
                                 false,
                                 kMeta,
                                 false,
                                 {release(KeyCode::C), release(KeyCode::ControlLeft), press(KeyCode::MetaLeft)}},
                                {KeyCode::MetaLeft, false, 0, false, {release(KeyCode::MetaLeft)}}}},
                      Sequence{"CommandAndControlTogetherAreNotTranslated",
                               true,
                               {{KeyCode::V,
                                 true,
                                 kMeta | kCtrl,
                                 false,
                                 {press(KeyCode::ControlLeft), press(KeyCode::MetaLeft), press(KeyCode::V)}}}},
                      Sequence{"CommandFromWindowsPeerIsNotTranslated",
                               false,
                               {{KeyCode::Z, true, kMeta, false, {press(KeyCode::MetaLeft), press(KeyCode::Z)}}}},
                      Sequence{"OnlyTheSevenEditingLettersAreTranslated",
                               true,
                               {{KeyCode::B, true, kMeta, false, {press(KeyCode::MetaLeft), press(KeyCode::B)}},
                                {KeyCode::B, false, kMeta, false, {release(KeyCode::B)}},
                                {KeyCode::W,
                                 true,
                                 kMeta | kShift,
                                 false,
                                 {release(KeyCode::MetaLeft), press(KeyCode::ControlLeft), press(KeyCode::ShiftLeft),
                                  press(KeyCode::W)}}}},
                      Sequence{"ModifierChangesWaitForTheHeldKey",
                               false,
                               {{KeyCode::A, true, 0, false, {press(KeyCode::A)}},
                                {KeyCode::ShiftLeft, true, kShift, false, {}},
                                {KeyCode::A, false, kShift, false, {release(KeyCode::A), press(KeyCode::ShiftLeft)}}}},
                      Sequence{"OnlyTheHeldKeyRepeats",
                               false,
                               {{KeyCode::A, true, 0, false, {press(KeyCode::A)}},
                                {KeyCode::A, true, 0, true, {press(KeyCode::A)}},
                                {KeyCode::B, true, 0, true, {}},
                                {KeyCode::ShiftLeft, true, kShift, true, {}},
                                {KeyCode::B, false, 0, false, {release(KeyCode::B)}}}},
                      Sequence{
                          "BitSixteenNeverInjectsAKey",
                          false,
                          {{KeyCode::A, true, 16 | kShift, false, {press(KeyCode::ShiftLeft), press(KeyCode::A)}}}}),
    [](const ::testing::TestParamInfo<Sequence>& info) { return info.param.name; });

// The held key goes up before the modifiers, so Q is never down without the Control and Alt it was
// pressed with. The peer pressed AltRight, but the release is for AltLeft, because modifiers are
// injected as their left-hand keys.
TEST(PeerKeyboard, ReleaseAllLetsGoOfTheHeldKeyThenEveryModifier) {
  PeerKeyboard keyboard(true);
  keyboard.translate(KeyCode::ControlLeft, true, kCtrl, false);
  keyboard.translate(KeyCode::AltRight, true, kCtrl | core::kModifierAlt, false);
  keyboard.translate(KeyCode::Q, true, kCtrl | core::kModifierAlt, false);
  EXPECT_EQ(keyboard.release_all(),
            (std::vector<KeyEvent>{release(KeyCode::Q), release(KeyCode::ControlLeft), release(KeyCode::AltLeft)}));
  EXPECT_FALSE(keyboard.held_key());
  EXPECT_EQ(keyboard.injected_modifiers(), 0);
  // The modifiers the peer reported are forgotten too. If they stayed, the state would still
  // describe keys that have just been let go.
  EXPECT_EQ(keyboard.peer_modifiers(), 0);
  // With everything cleared, a second call has no events to give, so releasing twice does no harm.
  EXPECT_TRUE(keyboard.release_all().empty());
}

}  // namespace
}  // namespace brindlepot::app
