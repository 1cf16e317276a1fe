#pragma once

#include "platform/known_folders.h"

namespace brindlepot::platform {

// The known folders of systems other than Windows, after the XDG base-directory convention:
// the per-user base is $XDG_CONFIG_HOME, else $HOME/.config. Desktop, Downloads and home are
// $HOME/Desktop, $HOME/Downloads and $HOME, each only when it is an existing folder.
class XdgKnownFolders final : public KnownFolders {
 public:
  std::optional<std::filesystem::path> per_user_config_base() const override;
  std::optional<std::filesystem::path> desktop() const override;
  std::optional<std::filesystem::path> downloads() const override;
  std::optional<std::filesystem::path> home() const override;
};

}  // namespace brindlepot::platform
