#include "windows/window_system_libraries.h"

#include <windows.h>

namespace brindlepot::windows {

void keep_game_controller_library() {
  // The version the window library tries first; it is on every Windows the program supports.
  // Never freed: the reference ends with the process.
  static const HMODULE held = LoadLibraryW(L"xinput1_4.dll");
  (void)held;
}

}  // namespace brindlepot::windows
