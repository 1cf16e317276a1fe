#include "platform/hooks/keyboard_actions.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/mock/mock_adapter.h"

namespace brindlepot::platform {
namespace {

using core::KeyboardAction;
using core::KeyCode;

class KeyboardActionFixture : public ::testing::Test {
 protected:
  PlatformResult<> perform(KeyboardAction action, bool for_mac = false) {
    return perform_keyboard_action(adapter.injector(), for_mac, action, unreleased);
  }
  std::vector<InjectorCall> calls() { return adapter.mock_injector().calls(); }
  MockInjector& injector() { return adapter.mock_injector(); }

  MockAdapter adapter;
  std::set<KeyCode> unreleased;
};

std::vector<InjectorCall> keys(std::initializer_list<std::pair<KeyCode, bool>> sequence) {
  std::vector<InjectorCall> out;
  for (const auto& [key, pressed] : sequence) out.emplace_back(KeyCall{key, pressed});
  return out;
}

TEST_F(KeyboardActionFixture, AChordIsPressedInOrderAndReleasedInReverse) {
  ASSERT_TRUE(perform(KeyboardAction::ScreenshotArea));
  EXPECT_EQ(calls(), keys({{KeyCode::MetaLeft, true},
                           {KeyCode::ShiftLeft, true},
                           {KeyCode::S, true},
                           {KeyCode::S, false},
                           {KeyCode::ShiftLeft, false},
                           {KeyCode::MetaLeft, false}}));
  injector().clear_log();
  ASSERT_TRUE(perform(KeyboardAction::ScreenshotArea, true));
  EXPECT_EQ(calls()[2], InjectorCall(KeyCall{KeyCode::Digit4, true}));
  injector().clear_log();
  ASSERT_TRUE(perform(KeyboardAction::AppLauncher));
  EXPECT_EQ(calls(), keys({{KeyCode::MetaLeft, true}, {KeyCode::MetaLeft, false}}));
  EXPECT_TRUE(unreleased.empty());
}

TEST_F(KeyboardActionFixture, AFailedPressStopsPressingButEveryPressedKeyIsReleased) {
  injector().fail_when(key_call(KeyCode::D, true), PlatformError::rejected("blocked"));
  auto result = perform(KeyboardAction::ShowDesktop);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), PlatformError::rejected("blocked"));
  EXPECT_EQ(calls(), keys({{KeyCode::MetaLeft, true},
                           {KeyCode::D, true},
                           {KeyCode::D, false},
                           {KeyCode::MetaLeft, false}}));
  EXPECT_TRUE(unreleased.empty());
}

TEST_F(KeyboardActionFixture, AFailedReleaseIsOwedAndTheOtherReleasesGoOn) {
  injector().fail_when(key_call(KeyCode::ShiftLeft, false), PlatformError::rejected("first"));
  injector().fail_when(key_call(KeyCode::MetaLeft, false), PlatformError::os("second"));
  auto result = perform(KeyboardAction::ScreenshotFull, true);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), PlatformError::rejected("first"));
  EXPECT_EQ(calls(), keys({{KeyCode::MetaLeft, true},
                           {KeyCode::ShiftLeft, true},
                           {KeyCode::Digit3, true},
                           {KeyCode::Digit3, false},
                           {KeyCode::ShiftLeft, false},
                           {KeyCode::MetaLeft, false}}));
  EXPECT_EQ(unreleased, (std::set<KeyCode>{KeyCode::ShiftLeft, KeyCode::MetaLeft}));
}

TEST_F(KeyboardActionFixture, APressErrorWinsOverALaterReleaseError) {
  injector().fail_when(key_call(KeyCode::ArrowLeft, true), PlatformError::rejected("press"));
  injector().fail_when(key_call(KeyCode::AltLeft, false), PlatformError::rejected("release"));
  auto result = perform(KeyboardAction::BrowserBack);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().text(), "press");
  EXPECT_EQ(unreleased, std::set<KeyCode>{KeyCode::AltLeft});
}

TEST_F(KeyboardActionFixture, CalculatorIsAKeyOnWindowsAndNativeOnMac) {
  ASSERT_TRUE(perform(KeyboardAction::Calculator));
  EXPECT_EQ(calls(), keys({{KeyCode::LaunchCalculator, true}, {KeyCode::LaunchCalculator, false}}));
  injector().clear_log();
  auto mac = perform(KeyboardAction::Calculator, true);
  ASSERT_FALSE(mac);
  EXPECT_EQ(mac.error().message(), "unsupported on this platform: Calculator");
  EXPECT_EQ(calls(), std::vector<InjectorCall>{OpenCalculatorCall{}});
}

TEST_F(KeyboardActionFixture, NativeActionsGoToTheInjector) {
  const std::pair<KeyboardAction, bool> native[] = {
      {KeyboardAction::BrightnessUp, false}, {KeyboardAction::BrightnessDown, true},
      {KeyboardAction::Dictate, false},      {KeyboardAction::AppLauncher, true},
      {KeyboardAction::QuickSettings, true},
  };
  for (const auto& [action, for_mac] : native) {
    injector().clear_log();
    ASSERT_TRUE(perform(action, for_mac));
    EXPECT_EQ(calls(), std::vector<InjectorCall>{SystemActionCall{action}}) << core::variant_name(action);
  }
}

TEST_F(KeyboardActionFixture, NothingIsPressedOnAProtectedDesktop) {
  adapter.set_desktop_available(false);
  for (const KeyboardAction action : {KeyboardAction::VolumeUp, KeyboardAction::BrightnessUp}) {
    auto result = perform(action);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), PlatformError::rejected("Keyboard shortcut unavailable on a protected desktop"));
  }
  EXPECT_TRUE(calls().empty());
}

TEST(KeyboardActionChord, WindowsAndMacColumns) {
  auto chord = [](KeyboardAction action, bool for_mac) {
    auto keys = keyboard_action_chord(action, for_mac);
    return keys ? std::vector<KeyCode>(keys->begin(), keys->end()) : std::vector<KeyCode>{};
  };
  EXPECT_EQ(chord(KeyboardAction::Mute, true), std::vector<KeyCode>{KeyCode::VolumeMute});
  EXPECT_EQ(chord(KeyboardAction::WindowOverview, false), (std::vector<KeyCode>{KeyCode::MetaLeft, KeyCode::Tab}));
  EXPECT_EQ(chord(KeyboardAction::WindowOverview, true),
            (std::vector<KeyCode>{KeyCode::ControlLeft, KeyCode::ArrowUp}));
  EXPECT_EQ(chord(KeyboardAction::ShowDesktop, true), (std::vector<KeyCode>{KeyCode::MetaLeft, KeyCode::F3}));
  EXPECT_EQ(chord(KeyboardAction::QuickSettings, false), (std::vector<KeyCode>{KeyCode::MetaLeft, KeyCode::A}));
  EXPECT_EQ(keyboard_action_label(KeyboardAction::WindowOverview), "Task View / Mission Control");
}

}  // namespace
}  // namespace brindlepot::platform
