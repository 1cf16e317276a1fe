// This computer's own keys: forwarding, shortcut actions here and on the peer, the memory of a
// shortcut key from its press to its release, and the Dictate key.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "app/engine/engine.h"
#include "app/engine/engine_harness.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::KeyboardAction;
using core::KeyCode;
using core::ModifierSet;
using test_engine::EngineBench;
using Messages = std::vector<core::Message>;

// Local events all carry this one value, so nothing here can depend on it changing between events.
// The test that needs time to pass moves the bench clock instead.
constexpr std::uint64_t kAt = 1'700'000'000'000'000;

// Slots keep their default triggers, so slot n answers to F(n+1). The mix matters: VolumeUp
// repeats while held, Mute and ScreenshotFull act once per press, and Dictate sits on two keys so
// that a second Dictate key can go down while the first is held. Changing a slot here changes what
// several tests expect.
EngineConfig shortcut_config() {
  EngineConfig config = test_engine::default_config();
  config.keyboard.enabled = true;
  config.keyboard.slots[0].action = KeyboardAction::VolumeUp;        // F1
  config.keyboard.slots[1].action = KeyboardAction::Mute;            // F2
  config.keyboard.slots[2].action = KeyboardAction::Dictate;         // F3
  config.keyboard.slots[3].action = KeyboardAction::ScreenshotFull;  // F4
  config.keyboard.slots[4].action = KeyboardAction::Dictate;         // F5
  return config;
}

// Feeds key events to the engine as the platform would. It remembers nothing about which keys are
// down, so a test can send sequences a real keyboard would not, such as two presses in a row or a
// release without a press. It holds only a reference, so the bench must outlive it.
class Keys {
 public:
  explicit Keys(Engine& engine) : engine_(engine) {}
  void press(KeyCode key, ModifierSet modifiers = 0) { send(key, true, false, modifiers); }
  // An auto-repeat is a press with the repeat flag set; the two flags together are what sets it
  // apart from a first press.
  void repeat(KeyCode key, ModifierSet modifiers = 0) { send(key, true, true, modifiers); }
  void release(KeyCode key, ModifierSet modifiers = 0) { send(key, false, false, modifiers); }

 private:
  void send(KeyCode key, bool pressed, bool repeat, ModifierSet modifiers) {
    engine_.handle_local_input(
        platform::KeyChanged{.key = key, .pressed = pressed, .repeat = repeat, .modifiers = modifiers}, kAt);
  }
  Engine& engine_;
};

core::Message key_message(KeyCode key, bool pressed, bool repeat, ModifierSet modifiers = 0) {
  return core::msg::Key{.key = key, .pressed = pressed, .modifiers = modifiers, .repeat = repeat};
}

// The generation tells which crossing the action belongs to: 0 while this computer has not crossed
// to the peer yet, 1 after its first crossing.
core::Message action_message(KeyboardAction action, std::uint64_t generation) {
  return core::msg::KeyboardAction{.action = action, .handoff_sequence = generation};
}

// Keeps the order of the dictation outputs and drops the other kinds, so a test can compare the
// whole list without naming unrelated outputs. Taking the outputs empties them: a second call
// returns only what came after the first.
std::vector<EngineOutput> dictation_outputs(EngineBench& bench) {
  std::vector<EngineOutput> out;
  for (EngineOutput& output : bench.outputs()) {
    if (output.kind() == EngineOutput::Kind::DictateKey || output.kind() == EngineOutput::Kind::DictationCancel) {
      out.push_back(std::move(output));
    }
  }
  return out;
}

// Brings a controller's pointer from here to the peer by pushing through the right edge.
void cross_to_peer(EngineBench& bench) {
  // Column 1919 is the last one of a display 1920 pixels wide, and this single push of 2 to the
  // right is enough to start the crossing. From here on keys already go to the peer, although its
  // EnterScreen has not arrived.
  bench.engine->handle_local_input(platform::PointerMotion{2.0, 0.0, 1919.0, 500.0}, kAt);
  // A failed ASSERT in a helper returns from the helper only; the calling test goes on.
  ASSERT_EQ(bench.engine->control_state(), core::ControlState::TransitioningToRemote);
}

// The peer hands the pointer back, its first handoff of the session.
void come_back(EngineBench& bench) {
  bench.engine->handle_peer_message(core::msg::LeaveScreen{.seq = 1, .edge = core::ScreenEdge::Left, .y_ratio = 0.5});
  ASSERT_EQ(bench.engine->control_state(), core::ControlState::Local);
}

// Connected as Receiver, the engine sends this computer's keys to the peer at once, without a
// crossing. It tracks which keys are down there, so five events become three messages: the second
// press and the second release change nothing and are dropped, while the flagged repeat goes
// through.
TEST(EngineShortcuts, RemotePlainKeysAreForwardedWithRepeatsAndOneRelease) {
  EngineBench bench(shortcut_config());
  bench.connect(core::Role::Receiver);
  Keys keys(*bench.engine);
  keys.press(KeyCode::A);
  keys.press(KeyCode::A);  // a second press without the repeat flag says nothing new
  keys.repeat(KeyCode::A);
  keys.release(KeyCode::A);
  keys.release(KeyCode::A);  // not held any more
  EXPECT_EQ(bench.sent->take(), (Messages{key_message(KeyCode::A, true, false), key_message(KeyCode::A, true, true),
                                          key_message(KeyCode::A, false, false)}));
}

// Media keys have built-in actions that do not depend on the keyboard profile. BrightnessUp is
// sent for its press and again for its repeat, Search becomes AppLauncher, and no release is sent,
// because an action has nothing to let go of.
TEST(EngineShortcuts, RemoteMediaKeysBecomeActionsEvenWithoutABinding) {
  EngineBench bench;  // profile disabled, no slot bound
  bench.connect(core::Role::Receiver);
  Keys keys(*bench.engine);
  keys.press(KeyCode::BrightnessUp);
  keys.repeat(KeyCode::BrightnessUp);
  keys.release(KeyCode::BrightnessUp);
  keys.press(KeyCode::Search);
  keys.release(KeyCode::Search);
  // No built-in action and never typed on the peer: consumed.
  keys.press(KeyCode::Dictation);
  keys.release(KeyCode::Dictation);
  // With Control down this key yields neither an action nor a key message. A bound function key
  // behaves differently: with a modifier it is forwarded as a plain key.
  keys.press(KeyCode::BrightnessDown, core::kModifierControl);
  EXPECT_EQ(bench.sent->take(),
            (Messages{action_message(KeyboardAction::BrightnessUp, 0), action_message(KeyboardAction::BrightnessUp, 0),
                      action_message(KeyboardAction::AppLauncher, 0)}));
  // BrightnessDown is still physically down here, yet nothing counts as held on the peer, so no
  // release is owed to it.
  EXPECT_FALSE(test_engine::holds_forwarded_input(bench));
}

// A remote shortcut remembers the crossing under which it was pressed, and a repeat acts only
// while that crossing is still the current one. Without this, a volume key held across a return
// and a new crossing would go on changing the peer's volume.
TEST(EngineShortcuts, RepeatableActionsRepeatOnlyWithinTheCrossingThatStartedThem) {
  EngineBench bench(shortcut_config());
  bench.connect(core::Role::Receiver);
  Keys keys(*bench.engine);
  keys.press(KeyCode::F1);  // VolumeUp
  keys.repeat(KeyCode::F1);
  keys.press(KeyCode::F2);  // Mute: once per press
  keys.repeat(KeyCode::F2);
  keys.repeat(KeyCode::F2);
  EXPECT_EQ(bench.sent->take(),
            (Messages{action_message(KeyboardAction::VolumeUp, 0), action_message(KeyboardAction::VolumeUp, 0),
                      action_message(KeyboardAction::Mute, 0)}));

  // The pointer comes back and crosses again while F1 is still down: its repeats stop.
  bench.engine->set_role(core::Role::Controller);
  come_back(bench);
  cross_to_peer(bench);
  // Discards whatever the crossing itself sent, so the check at the end covers F1 alone.
  bench.sent->take();
  keys.repeat(KeyCode::F1);
  keys.release(KeyCode::F1);
  EXPECT_TRUE(bench.sent->take().empty());
}

// A binding applies to the bare key only. Control+F2 therefore reaches the peer as F2 with its
// modifiers instead of as Mute, and its release is forwarded too. The expected 2 is the Control
// bit written out as a number.
TEST(EngineShortcuts, ABoundKeyWithAModifierIsForwardedAsAPlainKey) {
  EngineBench bench(shortcut_config());
  bench.connect(core::Role::Receiver);
  Keys keys(*bench.engine);
  keys.press(KeyCode::F2, core::kModifierControl);
  keys.release(KeyCode::F2, core::kModifierControl);
  EXPECT_EQ(bench.sent->take(),
            (Messages{key_message(KeyCode::F2, true, false, 2), key_message(KeyCode::F2, false, false, 2)}));
}

// The first press alone is not enough, so a single tap of Backspace is not taken for a long
// deletion.
TEST(EngineShortcuts, OnlyAnAutoRepeatedBackspaceCountsAsHeld) {
  EngineBench bench;
  bench.connect(core::Role::Receiver);
  Keys keys(*bench.engine);
  keys.press(KeyCode::Backspace);
  EXPECT_FALSE(bench.engine->test_drive().backspace_held);
  keys.repeat(KeyCode::Backspace);
  EXPECT_TRUE(bench.engine->test_drive().backspace_held);
}

// The side that handled a shortcut's press also owns its release, wherever the pointer is by then.
// F2 goes down here and up on the peer, F4 the other way round, and in both cases the release must
// cause nothing on either side.
TEST(EngineShortcuts, AShortcutsReleaseStaysOnTheSideThatTookItsPress) {
  EngineBench bench(shortcut_config());
  bench.connect(core::Role::Controller);
  Keys keys(*bench.engine);

  keys.press(KeyCode::F2);  // Mute, performed here
  EXPECT_FALSE(bench.mock->mock_injector().calls().empty());
  cross_to_peer(bench);
  bench.sent->take();
  keys.release(KeyCode::F2);
  EXPECT_TRUE(bench.sent->take().empty()) << "the release is not forwarded";

  keys.press(KeyCode::F4);  // ScreenshotFull, sent to the peer
  EXPECT_EQ(bench.sent->take(), (Messages{action_message(KeyboardAction::ScreenshotFull, 1)}));
  // The peer confirms the crossing with the same number, 1, that the ScreenshotFull action
  // carried.
  bench.engine->handle_peer_message(core::msg::EnterScreen{.seq = 1, .entry = {core::ScreenEdge::Left, 0.5}});
  come_back(bench);
  bench.sent->take();
  // Clears the calls left by Mute, so the empty log below speaks only of the release of F4.
  bench.mock->mock_injector().clear_log();
  keys.release(KeyCode::F4);
  EXPECT_TRUE(bench.mock->mock_injector().calls().empty()) << "the release does nothing here";
  EXPECT_TRUE(bench.sent->take().empty());
}

TEST(EngineShortcuts, LocalRepeatableShortcutsActOnEveryRepeatOthersOnce) {
  EngineBench bench(shortcut_config());
  bench.connect(core::Role::Controller);
  Keys keys(*bench.engine);
  auto& injector = bench.mock->mock_injector();

  keys.press(KeyCode::F1);  // VolumeUp: a one-key chord, pressed and released
  // Each VolumeUp injects two key calls, down and up. The press makes 2, and the two repeats add
  // 4, which gives the 6 expected next.
  EXPECT_EQ(injector.key_calls().size(), 2U);
  keys.repeat(KeyCode::F1);
  keys.repeat(KeyCode::F1);
  EXPECT_EQ(injector.key_calls().size(), 6U);
  keys.release(KeyCode::F1);
  injector.clear_log();

  keys.press(KeyCode::F4);  // ScreenshotFull
  // The number of calls a screenshot takes is not fixed here; it only has to be above zero and
  // must not grow with the repeats.
  const std::size_t once = injector.calls().size();
  EXPECT_GT(once, 0U);
  keys.repeat(KeyCode::F4);
  keys.repeat(KeyCode::F4);
  EXPECT_EQ(injector.calls().size(), once);
  EXPECT_TRUE(bench.sent->take().empty());
}

TEST(EngineShortcuts, AFailingLocalShortcutIsReportedAsAnInjectionFailure) {
  EngineBench bench(shortcut_config());
  bench.connect(core::Role::Controller);
  // Makes injection fail after the connection is up, so the error comes from the shortcut and not
  // from the setup.
  bench.mock->set_desktop_available(false);
  Keys(*bench.engine).press(KeyCode::F2);
  const auto outputs = bench.outputs();
  ASSERT_EQ(outputs.size(), 1U);
  EXPECT_EQ(outputs[0].get_if<EngineOutput::ErrorNotice>()->code, "injection_failed");
}

// While learning is on, a bound key is recorded for take_detected_key instead of performing its
// action. The capture's flag is up during that time and goes down when learning is switched off.
TEST(EngineShortcuts, WhileKeysAreLearnedBoundKeysDoNothingHere) {
  EngineBench bench(shortcut_config());
  bench.connect(core::Role::Controller);
  Keys keys(*bench.engine);
  bench.engine->set_key_detection(true);
  EXPECT_TRUE(bench.mock->mock_capture().gui_flag());
  keys.press(KeyCode::F2);
  keys.release(KeyCode::F2);
  EXPECT_TRUE(bench.mock->mock_injector().calls().empty());
  EXPECT_EQ(bench.engine->take_detected_key(), KeyCode::F2);

  // Moving the clock by exactly the window is enough: the next press of F2 performs Mute again
  // although set_key_detection(false) has not been called yet.
  bench.clock.advance(kKeyDetectionWindow);
  keys.press(KeyCode::F2);
  EXPECT_FALSE(bench.mock->mock_injector().calls().empty()) << "learning ends on its own";
  keys.release(KeyCode::F2);
  bench.engine->set_key_detection(false);
  EXPECT_FALSE(bench.mock->mock_capture().gui_flag());
}

// The first Dictate key down owns the dictation until it is released. The repeat of F3 and the
// press and release of F5 give no output, and Escape in between gives a cancel. The second field
// of DictateKey is true for a press made here and false for one made while on the peer; a release
// carries false in both cases.
TEST(EngineShortcuts, DictateKeyGoesToDictationWithWhereItWasPressed) {
  using DK = EngineOutput::DictateKey;
  EngineBench bench(shortcut_config());
  bench.connect(core::Role::Controller);
  Keys keys(*bench.engine);

  keys.press(KeyCode::F3);
  keys.repeat(KeyCode::F3);
  keys.press(KeyCode::F5);  // a second Dictate key while the first is held
  keys.press(KeyCode::Escape);
  keys.release(KeyCode::Escape);
  keys.release(KeyCode::F5);
  keys.release(KeyCode::F3);
  EXPECT_EQ(dictation_outputs(bench),
            (std::vector<EngineOutput>{DK{true, true}, EngineOutput::DictationCancel{}, DK{false, false}}));
  EXPECT_TRUE(bench.mock->mock_injector().calls().empty());

  cross_to_peer(bench);
  bench.sent->take();
  keys.press(KeyCode::F3);
  keys.press(KeyCode::Escape);
  keys.release(KeyCode::F3);
  EXPECT_EQ(dictation_outputs(bench),
            (std::vector<EngineOutput>{DK{true, false}, EngineOutput::DictationCancel{}, DK{false, false}}));
  // F3 is absent from the messages because Dictate stays on this computer even when the pointer is
  // on the peer. Escape is sent as a press only, since the test never releases it.
  EXPECT_EQ(bench.sent->take(), (Messages{key_message(KeyCode::Escape, true, false)}))
      << "Escape also reaches the peer";
}

}  // namespace
}  // namespace brindlepot::app
