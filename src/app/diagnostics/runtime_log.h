#pragma once

#include <string_view>

namespace brindlepot::app {

// The target of every log event of the desktop runtime.
inline constexpr std::string_view kRuntimeLogTarget = "brindlepot_app::runtime";

}  // namespace brindlepot::app
