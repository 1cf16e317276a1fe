#pragma once

#include <mutex>

namespace brindlepot::core {

// Holds the process's one lock on settings-file saves. The interface and the runtime both save
// the file, each on its own thread; a caller that re-reads the file, changes it and saves it
// holds one guard from the read to the save so that no other save lands in between.
//
// Take it with `SettingsFileGuard guard;` (or Config::lock_settings_file()) and release it by
// letting it go out of scope on the same thread. The lock is recursive, so a thread that holds a
// guard may still call the saves that take their own. Loads take no lock: the file is replaced
// whole, so a load always sees either the old or the new content.
class SettingsFileGuard {
 public:
  SettingsFileGuard();
  SettingsFileGuard(const SettingsFileGuard&) = delete;
  SettingsFileGuard& operator=(const SettingsFileGuard&) = delete;

 private:
  std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace brindlepot::core
