#pragma once

#include <filesystem>
#include <optional>

namespace brindlepot::platform {

// The folders the system keeps for the current user.
class KnownFolders {
 public:
  virtual ~KnownFolders() = default;

  // The per-user folder under which the program keeps its own folder; none when the system
  // cannot tell. Asked afresh on every call.
  virtual std::optional<std::filesystem::path> per_user_config_base() const = 0;

  // The user's Desktop, Downloads and home (profile) folders, each none when the system cannot
  // give it. Asked afresh on every call.
  virtual std::optional<std::filesystem::path> desktop() const = 0;
  virtual std::optional<std::filesystem::path> downloads() const = 0;
  virtual std::optional<std::filesystem::path> home() const = 0;
};

}  // namespace brindlepot::platform
