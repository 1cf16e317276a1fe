#pragma once

// The onboarding page: seven steps (Hello, Permissions, Connect, Mouse, Screens, Test drive,
// Done), one rebuilt every frame from the application state. The wizard keeps its place in the
// desktop preferences and its per-visit marks in `DesktopApp::wizard_progress`; what it learns of
// the runtime comes from the latest status snapshot stored there.
#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "app/interface/pages/setup_wizard_content.h"

namespace brindlepot::app {

class Ui;
struct DesktopApp;

inline constexpr std::string_view kSetupPageLabel = "setup";
// Steps 1, 2 and 4 move on by themselves this long after their goal was reached.
inline constexpr std::chrono::milliseconds kAutoAdvanceDelay{1100};
// The Mouse step counts input no older than this…
inline constexpr std::chrono::milliseconds kMouseActivityWindow{1500};
// …and changes the input source at most once in this span.
inline constexpr std::chrono::milliseconds kMouseChangeHoldOff{2500};

// The step shown: always the first without settings, else the stored one held to the last.
std::uint64_t current_setup_step(const DesktopApp& app);

// The Test drive step's four rows from the latest snapshot's ticks. With clipboard sharing off
// (or no settings) the clipboard row has nothing to test and counts as done.
std::array<TestDriveItem, 4> test_drive_items(const DesktopApp& app);

struct SetupWizard {
  // Draws this frame's page and applies its effects: step entry, detection, flips and the
  // automatic advance.
  void show(DesktopApp& app, Ui& ui) const;
};

}  // namespace brindlepot::app
