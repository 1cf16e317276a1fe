#pragma once

// Key learning and detection on the editor's page: the learning prompt and its buttons, the
// selected key's trigger row with single-key detection, and the live test.
#include <array>
#include <string>

#include "core/base/clock.h"
#include "core/input/key_code.h"
#include "core/input/keyboard_profile.h"

namespace brindlepot::app {

class Ui;
struct KeyboardEditor;

// The keys a slot can listen for, in the order the trigger list offers them.
inline constexpr std::array<core::KeyCode::Variant, 27> kTriggerChoices = {
    core::KeyCode::F1,
    core::KeyCode::F2,
    core::KeyCode::F3,
    core::KeyCode::F4,
    core::KeyCode::F5,
    core::KeyCode::F6,
    core::KeyCode::F7,
    core::KeyCode::F8,
    core::KeyCode::F9,
    core::KeyCode::F10,
    core::KeyCode::F11,
    core::KeyCode::F12,
    core::KeyCode::BrightnessDown,
    core::KeyCode::BrightnessUp,
    core::KeyCode::MissionControl,
    core::KeyCode::Launchpad,
    core::KeyCode::Search,
    core::KeyCode::Dictation,
    core::KeyCode::DoNotDisturb,
    core::KeyCode::VolumeUp,
    core::KeyCode::VolumeDown,
    core::KeyCode::VolumeMute,
    core::KeyCode::MediaPlayPause,
    core::KeyCode::MediaNext,
    core::KeyCode::MediaPrevious,
    core::KeyCode::LaunchCalculator,
    core::KeyCode::PrintScreen,
};

// What the live test says about `key` under `profile`, after its "Live test" label.
std::string live_test_text(const core::KeyboardProfile& profile, core::KeyCode key);

// Section 2's row: the learning prompt with "Skip this key" and "Stop", or "Detect my keys".
void learning_rows(Ui& ui, KeyboardEditor& editor, bool runtime_present);
// The selected key's trigger list, "Clear slot", "Detect this key" and the detection texts.
void selected_key_row(Ui& ui, KeyboardEditor& editor, bool runtime_present, core::Instant now);
void live_test(Ui& ui, const KeyboardEditor& editor);

}  // namespace brindlepot::app
