#include "platform/hooks/send_input_injector.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/base/log.h"
#include "platform/hooks/keyboard_actions.h"
#include "support/fake_clock.h"

namespace brindlepot::platform {
namespace {

using namespace std::chrono_literals;
using core::KeyCode;

// Windows as the injector sees it: records SendInput batches, accepts all or some of them,
// applies absolute moves to its cursor (unless told to drop them silently) and counts them as the
// mouse hook would.
struct FakeWindows {
  std::vector<std::vector<InputRecord>> batches;
  std::optional<std::size_t> accept_at_most;
  InjectionSystem::DisplaySize display{1920, 1080};
  std::optional<PixelPoint> cursor = PixelPoint{0, 0};
  bool applies_moves = true;
  bool hook_sees_moves = true;
  // Where SetCursorPos really puts the cursor, relative to where it was asked to; none: it fails.
  std::optional<PixelPoint> placement_error = PixelPoint{0, 0};
  std::vector<PixelPoint> placements;
  std::vector<bool> brightness_steps;
  CaptureState* state = nullptr;

  InjectionSystem system() {
    return {
        .send_input = [this](std::span<const InputRecord> records) -> std::size_t {
          batches.emplace_back(records.begin(), records.end());
          const std::size_t accepted = std::min(records.size(), accept_at_most.value_or(records.size()));
          for (std::size_t i = 0; i < accepted; ++i) apply(records[i]);
          return accepted;
        },
        .primary_display_size = [this] { return display; },
        .cursor = [this] { return cursor; },
        .set_cursor = [this](PixelPoint point) {
          placements.push_back(point);
          if (!placement_error) return false;
          cursor = PixelPoint{point.x + placement_error->x, point.y + placement_error->y};
          return true;
        },
        .input_desktop_available = [] { return true; },
        .cursor_position = []() -> PlatformResult<ScreenPoint> { return ScreenPoint{1, 2}; },
        .display_metrics = []() -> PlatformResult<DisplayMetrics> { return DisplayMetrics{1920, 1080, 1.0}; },
        .step_brightness = [this](bool up) -> PlatformResult<> {
          brightness_steps.push_back(up);
          return std::unexpected(PlatformError::unsupported("no built-in display brightness control"));
        },
    };
  }

  void apply(const InputRecord& record) {
    const auto* mouse = std::get_if<MouseRecord>(&record);
    if (mouse == nullptr || (mouse->flags & kMouseAbsolute) == 0) return;
    if (hook_sees_moves) state->marked_moves_seen.fetch_add(1);
    if (applies_moves && cursor) {
      cursor = PixelPoint{static_cast<std::int32_t>(std::lround(mouse->dx * (display.width - 1) / 65535.0)),
                          static_cast<std::int32_t>(std::lround(mouse->dy * (display.height - 1) / 65535.0))};
    }
  }

  std::vector<InputRecord> all_records() const {
    std::vector<InputRecord> all;
    for (const auto& batch : batches) all.insert(all.end(), batch.begin(), batch.end());
    return all;
  }
  MouseRecord last_mouse() const { return std::get<MouseRecord>(batches.back().back()); }
};

class SendInputInjectorTest : public ::testing::Test {
 protected:
  SendInputInjectorTest() { windows.state = &state; }

  const std::string blocked{kSendInputBlockedText};
  const std::string unconfirmed{kMotionUnconfirmedText};
  test::FakeClock clock;
  CaptureState state{clock};
  std::shared_ptr<CaptureStats> stats = std::make_shared<CaptureStats>();
  FakeWindows windows;
  SendInputInjector injector{state, stats, clock, windows.system()};
};

KeyboardRecord unicode(char16_t unit, bool up) {
  return {0, static_cast<std::uint16_t>(unit), up ? kKeyUnicode | kKeyUp : kKeyUnicode};
}

TEST_F(SendInputInjectorTest, AbsoluteMovesMapPixelsOntoTheWholeRange) {
  struct Case {
    double x, y;
    std::int32_t ax, ay;
    PixelPoint last;
  };
  for (const Case& move : {Case{0, 0, 0, 0, {0, 0}}, Case{1919, 1079, 65535, 65535, {1919, 1079}},
                           Case{960, 540, 32785, 32798, {960, 540}}, Case{2500, -3, 65535, 0, {1919, 0}},
                           Case{100.7, NAN, 3439, 0, {100, 0}}}) {
    SCOPED_TRACE(testing::Message() << move.x << ", " << move.y);
    ASSERT_TRUE(injector.move_pointer_to(move.x, move.y));
    EXPECT_EQ(windows.last_mouse(), (MouseRecord{move.ax, move.ay, 0, 0x8001}));
    EXPECT_EQ(state.last_position.load(), move.last);
    EXPECT_TRUE(state.position_known);
  }
}

TEST_F(SendInputInjectorTest, ADisplayOnePixelWideDividesByOne) {
  EXPECT_EQ(absolute_coordinate(0.0, 1), 0);
  EXPECT_EQ(absolute_coordinate(0.5, 2), 32768);  // half away from zero
  windows.display = {1, 1080};
  ASSERT_TRUE(injector.move_pointer_to(5, 0));
  EXPECT_EQ(windows.last_mouse().dx, 0);
}

TEST_F(SendInputInjectorTest, MovesFailWithoutADisplayOrACursor) {
  windows.display = {0, 1080};
  EXPECT_EQ(injector.move_pointer_to(1, 1).error(), PlatformError::os("GetSystemMetrics returned no display"));
  windows.display = {1920, 1080};
  windows.cursor.reset();
  EXPECT_EQ(injector.move_pointer_to(1, 1).error(), PlatformError::os("GetCursorPos failed"));
  EXPECT_EQ(injector.move_pointer_by(1, 1).error(), PlatformError::os("GetCursorPos failed"));
  EXPECT_TRUE(windows.batches.empty());
  EXPECT_FALSE(state.position_known);
}

TEST_F(SendInputInjectorTest, ARelativeMoveStartsFromTheCursor) {
  windows.cursor = PixelPoint{100, 200};
  ASSERT_TRUE(injector.move_pointer_by(10.5, -20));
  EXPECT_EQ(state.last_position.load(), (PixelPoint{110, 180}));
}

// Windows refuses input into an elevated window (UIPI); Wine never does.
TEST_F(SendInputInjectorTest, EveryRefusedSendIsRejectedAndCounted) {
  windows.accept_at_most = 0;
  EXPECT_EQ(injector.move_pointer_to(5, 5).error(), PlatformError::rejected(blocked));
  EXPECT_FALSE(state.position_known);
  EXPECT_EQ(injector.mouse_button(core::MouseButton::Left, true).error(), PlatformError::rejected(blocked));
  EXPECT_EQ(state.injected_buttons, 0U);
  EXPECT_EQ(injector.key(KeyCode::A, true).error(), PlatformError::rejected(blocked));
  EXPECT_EQ(stats->peer_input_injected, 0U);
  windows.accept_at_most = 1;
  EXPECT_EQ(injector.scroll(1, 1).error(), PlatformError::rejected(blocked));
  EXPECT_EQ(stats->injection_rejected, 4U);
}

TEST_F(SendInputInjectorTest, ButtonsFollowTheirTableAndTrackWhatIsHeld) {
  struct Case {
    core::MouseButton button;
    std::uint32_t bit, press, release;
    std::int32_t data;
  };
  for (const Case& button : {Case{core::MouseButton::Left, 1, 0x2, 0x4, 0}, Case{core::MouseButton::Right, 2, 0x8, 0x10, 0},
                             Case{core::MouseButton::Middle, 4, 0x20, 0x40, 0},
                             Case{core::MouseButton::Back, 8, 0x80, 0x100, 1},
                             Case{core::MouseButton::Forward, 16, 0x80, 0x100, 2}}) {
    SCOPED_TRACE(static_cast<int>(button.button));
    ASSERT_TRUE(injector.mouse_button(button.button, true));
    EXPECT_EQ(windows.last_mouse(), (MouseRecord{0, 0, button.data, button.press}));
    EXPECT_EQ(state.injected_buttons, button.bit);
    ASSERT_TRUE(injector.mouse_button(button.button, false));
    EXPECT_EQ(windows.last_mouse(), (MouseRecord{0, 0, button.data, button.release}));
    EXPECT_EQ(state.injected_buttons, 0U);
  }
}

TEST_F(SendInputInjectorTest, WheelTurnsGoInOneCall) {
  ASSERT_TRUE(injector.scroll(0, 0));
  EXPECT_TRUE(windows.batches.empty());
  ASSERT_TRUE(injector.scroll(0, 2.5));
  EXPECT_EQ(windows.batches.back(), (std::vector<InputRecord>{MouseRecord{0, 0, 300, kMouseWheel}}));
  ASSERT_TRUE(injector.scroll(-0.5, 1));
  EXPECT_EQ(windows.batches.back(),
            (std::vector<InputRecord>{MouseRecord{0, 0, 120, kMouseWheel}, MouseRecord{0, 0, -60, kMouseHWheel}}));
  ASSERT_TRUE(injector.scroll(NAN, 1e12));
  EXPECT_EQ(windows.batches.back(), (std::vector<InputRecord>{MouseRecord{0, 0, 2147483647, kMouseWheel},
                                                              MouseRecord{0, 0, 0, kMouseHWheel}}));
  EXPECT_EQ(windows.batches.size(), 3U);
}

TEST_F(SendInputInjectorTest, KeysGoByTheirVirtualKeyAndUnmappedOnesAreDropped) {
  ASSERT_TRUE(injector.key(KeyCode::A, true));
  EXPECT_EQ(windows.batches.back(), (std::vector<InputRecord>{KeyboardRecord{'A', 0, 0}}));
  ASSERT_TRUE(injector.key(KeyCode::ArrowLeft, false));
  EXPECT_EQ(windows.batches.back(), (std::vector<InputRecord>{KeyboardRecord{0x25, 0, kKeyExtended | kKeyUp}}));
  EXPECT_EQ(stats->peer_input_injected, 2U);

  core::log::ScopedCapture logs;
  ASSERT_TRUE(injector.key(KeyCode::BrightnessUp, true));
  ASSERT_TRUE(injector.key(KeyCode::unknown(65), true));
  EXPECT_EQ(windows.batches.size(), 2U);
  EXPECT_EQ(stats->peer_input_unmapped, 2U);
  std::vector<std::string> named;
  for (const auto& event : logs.sink().events()) {
    if (event.message != "no Windows mapping for a peer key; dropped") continue;
    EXPECT_EQ(event.target, "brindlepot_windows::imp");
    EXPECT_EQ(event.level, core::log::Level::Debug);
    for (const auto& field : event.fields) {
      if (field.name == "key") named.push_back(std::get<std::string>(field.value));
    }
  }
  EXPECT_EQ(named, (std::vector<std::string>{"BrightnessUp", "Unknown(65)"}));
}

TEST_F(SendInputInjectorTest, TypedTextIsUnicodeRecordsWithControlsAsSpaces) {
  ASSERT_TRUE(injector.type_text("a\nb"));
  EXPECT_EQ(windows.all_records(), (std::vector<InputRecord>{unicode(u'a', false), unicode(u'a', true),
                                                             unicode(u' ', false), unicode(u' ', true),
                                                             unicode(u'b', false), unicode(u'b', true)}));
  windows.batches.clear();
  ASSERT_TRUE(injector.type_text("\t\xC2\x85\x7F\xF0\x9F\x98\x80"));  // tab, NEL, DEL, U+1F600
  EXPECT_EQ(windows.all_records(),
            (std::vector<InputRecord>{unicode(u' ', false), unicode(u' ', true), unicode(u' ', false),
                                      unicode(u' ', true), unicode(u' ', false), unicode(u' ', true),
                                      unicode(0xD83D, false), unicode(0xD83D, true), unicode(0xDE00, false),
                                      unicode(0xDE00, true)}));
  windows.batches.clear();
  ASSERT_TRUE(injector.type_text(""));
  EXPECT_TRUE(windows.batches.empty());
}

TEST_F(SendInputInjectorTest, LongTextGoesInBatchesAndStopsAtARefusal) {
  const std::string text(200, 'x');
  ASSERT_TRUE(injector.type_text(text));
  ASSERT_EQ(windows.batches.size(), 2U);
  EXPECT_EQ(windows.batches[0].size(), 256U);
  EXPECT_EQ(windows.batches[1].size(), 144U);

  windows.batches.clear();
  windows.accept_at_most = 255;
  EXPECT_EQ(injector.type_text(text).error(), PlatformError::rejected(blocked));
  EXPECT_EQ(windows.batches.size(), 1U);
  EXPECT_EQ(stats->injection_rejected, 1U);
}

TEST_F(SendInputInjectorTest, SystemActionsStepTheBrightnessOrNameWhatIsUnsupported) {
  EXPECT_EQ(injector.perform_system_action(core::KeyboardAction::BrightnessUp).error(),
            PlatformError::unsupported("no built-in display brightness control"));
  EXPECT_FALSE(injector.perform_system_action(core::KeyboardAction::BrightnessDown));
  EXPECT_EQ(windows.brightness_steps, (std::vector<bool>{true, false}));
  EXPECT_EQ(injector.perform_system_action(core::KeyboardAction::WindowOverview).error(),
            PlatformError::unsupported("Task View / Mission Control"));
  EXPECT_EQ(injector.perform_system_action(core::KeyboardAction::Dictate).error(),
            PlatformError::unsupported("Dictate"));
  EXPECT_EQ(injector.open_calculator().error(), PlatformError::unsupported("Calculator"));
  EXPECT_TRUE(windows.batches.empty());
}

// The shared shortcut function, run through this injector: a chord's keys and the extended flag.
TEST_F(SendInputInjectorTest, AShortcutChordIsPressedAndReleasedThroughSendInput) {
  std::set<KeyCode> unreleased;
  ASSERT_TRUE(perform_keyboard_action(injector, false, core::KeyboardAction::ScreenshotArea, unreleased));
  EXPECT_EQ(windows.all_records(),
            (std::vector<InputRecord>{KeyboardRecord{0x5B, 0, kKeyExtended}, KeyboardRecord{0xA0, 0, 0},
                                      KeyboardRecord{'S', 0, 0}, KeyboardRecord{'S', 0, kKeyUp},
                                      KeyboardRecord{0xA0, 0, kKeyUp}, KeyboardRecord{0x5B, 0, kKeyExtended | kKeyUp}}));
  EXPECT_TRUE(unreleased.empty());
}

// Windows applies the moves while the hook sees them: nothing to recover.
TEST_F(SendInputInjectorTest, ConfirmedMotionNeverTouchesTheCursorDirectly) {
  for (int step = 0; step < 100; ++step) {
    clock.advance(8ms);
    ASSERT_TRUE(injector.move_pointer_to(step * 5, 300));
  }
  EXPECT_TRUE(windows.placements.empty());
  EXPECT_EQ(stats->injection_unconfirmed, 0U);
  EXPECT_EQ(state.injections_unseen, 0U);
}

// Windows drops injected motion silently: the cursor stays, and so does the hook's count.
TEST_F(SendInputInjectorTest, TheTwentyFifthUnseenMoveIsPlacedDirectly) {
  windows.hook_sees_moves = false;
  for (int step = 1; step <= 24; ++step) {
    // Far apart in time, so the cursor evidence alone never concludes.
    clock.advance(200ms);
    ASSERT_TRUE(injector.move_pointer_to(step, 0));
  }
  EXPECT_TRUE(windows.placements.empty());
  clock.advance(200ms);
  ASSERT_TRUE(injector.move_pointer_to(25, 0));
  EXPECT_EQ(windows.placements, (std::vector<PixelPoint>{{25, 0}}));
  EXPECT_EQ(stats->injection_unconfirmed, 1U);
  EXPECT_EQ(stats->injection_fallback, 1U);
  EXPECT_TRUE(state.injection_stalled);
  // Still stalled: every move is completed directly until the hook sees one of ours again.
  clock.advance(200ms);
  ASSERT_TRUE(injector.move_pointer_to(26, 0));
  EXPECT_EQ(stats->injection_fallback, 2U);

  core::log::ScopedCapture logs;
  windows.hook_sees_moves = true;
  clock.advance(200ms);
  ASSERT_TRUE(injector.move_pointer_to(27, 0));
  EXPECT_FALSE(state.injection_stalled);
  EXPECT_EQ(stats->injection_recovered, 1U);
  EXPECT_EQ(stats->injection_fallback, 2U);
  EXPECT_EQ(logs.sink().count("Windows resumed applying injected pointer movement"), 1U);
}

TEST_F(SendInputInjectorTest, ACursorThatStaysStillAwayFromItsTargetsIsUnconfirmed) {
  windows.applies_moves = false;
  windows.cursor = PixelPoint{500, 500};
  // Each target 10 px from the cursor, observations 8 ms apart: 300 ms after the first.
  for (int step = 0; step < 38; ++step) {
    ASSERT_TRUE(injector.move_pointer_to(510, 500));
    ASSERT_TRUE(windows.placements.empty()) << "at " << step * 8 << " ms";
    clock.advance(8ms);
  }
  ASSERT_TRUE(injector.move_pointer_to(510, 500));  // 304 ms
  EXPECT_EQ(windows.placements, (std::vector<PixelPoint>{{510, 500}}));
  EXPECT_EQ(stats->injection_fallback, 1U);
}

TEST(PointerConfirmation, OnlyACursorStillAndAwayForTheWholeStallTimeIsUnconfirmed) {
  PointerConfirmation confirmation;
  const ScreenPoint target{510, 500};
  auto observe = [&](std::chrono::milliseconds at, ScreenPoint cursor = {500, 500}) {
    return confirmation.observe(at, cursor, target);
  };
  std::chrono::milliseconds at{0};
  for (; at <= 200ms; at += 8ms) ASSERT_FALSE(observe(at));
  // A 150 ms gap between observations starts the 300 ms again.
  at += 150ms - 8ms;
  const auto restarted = at;
  for (; at < restarted + 300ms; at += 8ms) ASSERT_FALSE(observe(at)) << at.count();
  EXPECT_TRUE(observe(at));
  // Moving half a pixel, or standing at the target, also starts it again.
  EXPECT_FALSE(observe(at + 8ms, {500.5, 500}));
  EXPECT_FALSE(observe(at + 16ms, {500.5, 500}));
  EXPECT_FALSE(observe(at + 400ms, {508, 502}));
  const auto still_from = at + 408ms;
  EXPECT_FALSE(observe(still_from));
  for (auto later = still_from + 50ms; later < still_from + 300ms; later += 50ms) EXPECT_FALSE(observe(later));
  EXPECT_TRUE(observe(still_from + 300ms));
}

TEST_F(SendInputInjectorTest, UnconfirmedMotionWithAButtonHeldIsRefusedAndLeavesTheCursor) {
  windows.hook_sees_moves = false;
  state.injections_unseen = 24;
  ASSERT_TRUE(injector.mouse_button(core::MouseButton::Left, true));
  windows.cursor = PixelPoint{40, 40};
  EXPECT_EQ(injector.move_pointer_to(70, 70).error(), PlatformError::rejected(unconfirmed));
  EXPECT_TRUE(windows.placements.empty());
  EXPECT_FALSE(state.position_known);
  EXPECT_EQ(stats->injection_drag_blocked, 1U);
  EXPECT_EQ(stats->injection_unconfirmed, 1U);
}

TEST_F(SendInputInjectorTest, ADirectPlacementThatMissesOrFailsIsRefused) {
  windows.hook_sees_moves = false;
  windows.applies_moves = false;
  state.injection_stalled = true;
  windows.placement_error = PixelPoint{2, -2};
  ASSERT_TRUE(injector.move_pointer_to(100, 100));
  windows.placement_error = PixelPoint{0, 3};
  EXPECT_EQ(injector.move_pointer_to(100, 100).error(), PlatformError::rejected(unconfirmed));
  windows.placement_error.reset();
  EXPECT_EQ(injector.move_pointer_to(100, 100).error(), PlatformError::rejected(unconfirmed));
  EXPECT_EQ(stats->injection_fallback, 1U);
  EXPECT_EQ(stats->injection_fallback_failed, 2U);
}

}  // namespace
}  // namespace brindlepot::platform
