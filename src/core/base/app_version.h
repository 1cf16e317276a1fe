#pragma once

#include <string_view>

namespace brindlepot::core {

// The program's version text: announced to the peer in its greetings and compared by the
// version checks of the tray, the single-running-copy guard and the updater.
// Set from the project version in CMake, so the build and the program agree.
inline constexpr std::string_view kAppVersion = VELNOR_VERSION;

}  // namespace brindlepot::core
