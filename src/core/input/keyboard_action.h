#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "core/base/named_choice.h"

namespace brindlepot::core {

// What a keyboard shortcut can make happen. A separate vocabulary from the keys even where the
// names look alike (the key VolumeMute, the action Mute).
enum class KeyboardAction : std::uint8_t {
  VolumeUp,
  VolumeDown,
  Mute,
  PlayPause,
  NextTrack,
  PreviousTrack,
  ScreenshotArea,
  ScreenshotFull,
  Calculator,
  BrowserBack,
  BrowserForward,
  ShowDesktop,
  BrightnessUp,
  BrightnessDown,
  WindowOverview,
  AppLauncher,
  QuickSettings,
  Dictate,
};

template <>
struct ChoiceNames<KeyboardAction> {
  static constexpr std::array<std::string_view, 18> kNames{
      "VolumeUp",    "VolumeDown",     "Mute",        "PlayPause",      "NextTrack",      "PreviousTrack",
      "ScreenshotArea", "ScreenshotFull", "Calculator", "BrowserBack",  "BrowserForward", "ShowDesktop",
      "BrightnessUp", "BrightnessDown", "WindowOverview", "AppLauncher", "QuickSettings", "Dictate"};
};

// Compact JSON: "Dictate", …
void serialize_json(std::string& out, KeyboardAction action);

std::ostream& operator<<(std::ostream& out, KeyboardAction action);

}  // namespace brindlepot::core
