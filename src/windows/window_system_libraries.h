#pragma once

namespace brindlepot::windows {

// The window library loads the game-controller library (XInput) when it starts and unloads it
// when it ends. Wine's XInput runs a thread of its own that can outlive that unload and then
// executes code that is no longer mapped, ending the program with a page fault as it quits.
// Holding one more reference for the whole process keeps the library mapped; no other library
// behaves differently for it.
void keep_game_controller_library();

}  // namespace brindlepot::windows
