#include "platform/hooks/keyboard_actions.h"

#include <array>
#include <vector>

namespace brindlepot::platform {

namespace {

using core::KeyboardAction;
using core::KeyCode;

template <std::size_t N>
using Keys = std::array<KeyCode, N>;

constexpr Keys<1> kVolumeUp{KeyCode::VolumeUp};
constexpr Keys<1> kVolumeDown{KeyCode::VolumeDown};
constexpr Keys<1> kMute{KeyCode::VolumeMute};
constexpr Keys<1> kPlayPause{KeyCode::MediaPlayPause};
constexpr Keys<1> kNext{KeyCode::MediaNext};
constexpr Keys<1> kPrevious{KeyCode::MediaPrevious};
constexpr Keys<3> kAreaWindows{KeyCode::MetaLeft, KeyCode::ShiftLeft, KeyCode::S};
constexpr Keys<3> kAreaMac{KeyCode::MetaLeft, KeyCode::ShiftLeft, KeyCode::Digit4};
constexpr Keys<2> kFullWindows{KeyCode::MetaLeft, KeyCode::PrintScreen};
constexpr Keys<3> kFullMac{KeyCode::MetaLeft, KeyCode::ShiftLeft, KeyCode::Digit3};
constexpr Keys<1> kCalculatorWindows{KeyCode::LaunchCalculator};
constexpr Keys<2> kBackWindows{KeyCode::AltLeft, KeyCode::ArrowLeft};
constexpr Keys<2> kBackMac{KeyCode::MetaLeft, KeyCode::BracketLeft};
constexpr Keys<2> kForwardWindows{KeyCode::AltLeft, KeyCode::ArrowRight};
constexpr Keys<2> kForwardMac{KeyCode::MetaLeft, KeyCode::BracketRight};
constexpr Keys<2> kDesktopWindows{KeyCode::MetaLeft, KeyCode::D};
constexpr Keys<2> kDesktopMac{KeyCode::MetaLeft, KeyCode::F3};
constexpr Keys<2> kOverviewWindows{KeyCode::MetaLeft, KeyCode::Tab};
constexpr Keys<2> kOverviewMac{KeyCode::ControlLeft, KeyCode::ArrowUp};
constexpr Keys<1> kLauncherWindows{KeyCode::MetaLeft};
constexpr Keys<2> kQuickSettingsWindows{KeyCode::MetaLeft, KeyCode::A};

using Chord = std::optional<std::span<const KeyCode>>;

template <std::size_t N>
Chord chord(const Keys<N>& keys) {
  return std::span<const KeyCode>(keys);
}

}  // namespace

std::optional<std::span<const KeyCode>> keyboard_action_chord(KeyboardAction action, bool for_mac) {
  switch (action) {
    case KeyboardAction::VolumeUp:
      return chord(kVolumeUp);
    case KeyboardAction::VolumeDown:
      return chord(kVolumeDown);
    case KeyboardAction::Mute:
      return chord(kMute);
    case KeyboardAction::PlayPause:
      return chord(kPlayPause);
    case KeyboardAction::NextTrack:
      return chord(kNext);
    case KeyboardAction::PreviousTrack:
      return chord(kPrevious);
    case KeyboardAction::ScreenshotArea:
      return for_mac ? chord(kAreaMac) : chord(kAreaWindows);
    case KeyboardAction::ScreenshotFull:
      return for_mac ? chord(kFullMac) : chord(kFullWindows);
    case KeyboardAction::Calculator:
      return for_mac ? std::nullopt : chord(kCalculatorWindows);
    case KeyboardAction::BrowserBack:
      return for_mac ? chord(kBackMac) : chord(kBackWindows);
    case KeyboardAction::BrowserForward:
      return for_mac ? chord(kForwardMac) : chord(kForwardWindows);
    case KeyboardAction::ShowDesktop:
      return for_mac ? chord(kDesktopMac) : chord(kDesktopWindows);
    case KeyboardAction::WindowOverview:
      return for_mac ? chord(kOverviewMac) : chord(kOverviewWindows);
    case KeyboardAction::AppLauncher:
      return for_mac ? std::nullopt : chord(kLauncherWindows);
    case KeyboardAction::QuickSettings:
      return for_mac ? std::nullopt : chord(kQuickSettingsWindows);
    case KeyboardAction::BrightnessUp:
    case KeyboardAction::BrightnessDown:
    case KeyboardAction::Dictate:
      return std::nullopt;
  }
  return std::nullopt;
}

std::string_view keyboard_action_label(KeyboardAction action) {
  switch (action) {
    case KeyboardAction::VolumeUp:
      return "Volume up";
    case KeyboardAction::VolumeDown:
      return "Volume down";
    case KeyboardAction::Mute:
      return "Mute";
    case KeyboardAction::PlayPause:
      return "Play / pause";
    case KeyboardAction::NextTrack:
      return "Next track";
    case KeyboardAction::PreviousTrack:
      return "Previous track";
    case KeyboardAction::ScreenshotArea:
      return "Capture an area";
    case KeyboardAction::ScreenshotFull:
      return "Capture full screen";
    case KeyboardAction::Calculator:
      return "Calculator";
    case KeyboardAction::BrowserBack:
      return "Browser back";
    case KeyboardAction::BrowserForward:
      return "Browser forward";
    case KeyboardAction::ShowDesktop:
      return "Show desktop";
    case KeyboardAction::BrightnessUp:
      return "Brightness up";
    case KeyboardAction::BrightnessDown:
      return "Brightness down";
    case KeyboardAction::WindowOverview:
      return "Task View / Mission Control";
    case KeyboardAction::AppLauncher:
      return "App launcher";
    case KeyboardAction::QuickSettings:
      return "Quick settings";
    case KeyboardAction::Dictate:
      return "Dictate";
  }
  return "";
}

PlatformResult<> perform_keyboard_action(InputInjector& injector, bool for_mac, KeyboardAction action,
                                         std::set<KeyCode>& unreleased_keys) {
  if (!injector.input_desktop_available()) {
    return std::unexpected(PlatformError::rejected("Keyboard shortcut unavailable on a protected desktop"));
  }
  if (action == KeyboardAction::Calculator && for_mac) return injector.open_calculator();
  const auto keys = keyboard_action_chord(action, for_mac);
  if (!keys) return injector.perform_system_action(action);

  std::optional<PlatformError> first_error;
  std::vector<KeyCode> pressed;
  pressed.reserve(keys->size());
  for (const KeyCode key : *keys) {
    // Listed before the press: a press that failed part-way may still have left the key down.
    pressed.push_back(key);
    if (auto result = injector.key(key, true); !result) {
      first_error = std::move(result.error());
      break;
    }
  }
  for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) {
    if (auto result = injector.key(*it, false); !result) {
      unreleased_keys.insert(*it);
      if (!first_error) first_error = std::move(result.error());
    }
  }
  if (first_error) return std::unexpected(std::move(*first_error));
  return {};
}

}  // namespace brindlepot::platform
