#pragma once

// The Dictation settings window: the microphone dictation always uses, the accuracy, the speech
// model of the computer with the microphone, and how to put Dictate on a key. It edits its own
// state and returns what the user asked for; the frame step carries that out.
#include <vector>

#include "app/dictation/dictation_snapshot.h"
#include "app/interface/dictation_window/dictation_window_state.h"
#include "app/interface/kit/paint.h"
#include "app/interface/kit/ui.h"

namespace brindlepot::app {

// The window's size limits on a screen (the interface's drawing area) of that size.
struct DictationWindowGeometry {
  float width = 0;
  float max_height = 0;
  float max_scroll_height = 0;
};

DictationWindowGeometry dictation_window_geometry(Point screen);

// Draws the window and its download confirmation while the state is open; returns the actions in
// the order their clicks were handled (none while closed). `running` is whether the interface
// holds a started runtime.
std::vector<DictationUiAction> show_dictation_settings(Ui& ui, DictationWindowState& state,
                                                       const DictationSnapshot& snapshot, bool running);

}  // namespace brindlepot::app
