#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace brindlepot::core {

// The version text of an older copy this launch replaced: written at most once by the
// single-running-copy guard, read by the interface when it builds its state.
class ReplacedVersionNote {
 public:
  // Keeps `version` unless a note is already stored; true when this call stored it.
  bool set(std::string version);
  std::optional<std::string> get() const;

 private:
  mutable std::mutex mutex_;
  std::optional<std::string> version_;
};

// The program's one note.
ReplacedVersionNote& replaced_version_note();

}  // namespace brindlepot::core
