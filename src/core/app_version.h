#pragma once

#include <string_view>

namespace brindlepot::core {

// The program's version text: announced to the peer in its greetings and compared by the
// version checks of the tray, the single-running-copy guard and the updater.
inline constexpr std::string_view kAppVersion = "0.1.49";

}  // namespace brindlepot::core
