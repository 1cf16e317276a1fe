#pragma once

// What the setup wizard's forward buttons and its automatic advance do: move on from the step
// shown, creating the first settings and this device's identity when the first step is left on
// a computer that has none.
#include <cstdint>

namespace brindlepot::app {

struct DesktopApp;

// Moves the wizard on from `step`, keeping the new step in the preferences. Leaving the first
// step without settings first writes the settings file and the identity from the setup form; a
// failure stays on the first step with the reason in the form's error and writes nothing more.
// Leaving the last step completes setup and returns to the home page.
void advance_setup_step(DesktopApp& app, std::uint64_t step);

}  // namespace brindlepot::app
