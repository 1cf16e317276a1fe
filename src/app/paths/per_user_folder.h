#pragma once

#include <filesystem>
#include <optional>

namespace brindlepot::app {

// The per-user folder under which the program keeps its own folder: Windows' roaming
// application-data folder; elsewhere $XDG_CONFIG_HOME, else $HOME/.config. None when the system
// cannot tell. Read afresh on every call.
std::optional<std::filesystem::path> per_user_config_base();

}  // namespace brindlepot::app
