#pragma once

#include "platform/known_folders.h"

namespace brindlepot::platform {

// The known folders of systems other than Windows, after the XDG base-directory convention:
// the per-user base is $XDG_CONFIG_HOME, else $HOME/.config.
class XdgKnownFolders final : public KnownFolders {
 public:
  std::optional<std::filesystem::path> per_user_config_base() const override;
};

}  // namespace brindlepot::platform
