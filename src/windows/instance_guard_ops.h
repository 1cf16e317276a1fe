#pragma once

#include <windows.h>

#include <string>

#include "platform/instance_guard.h"

namespace brindlepot::windows {

// The user's security identifier of `process` in its standard string form ("S-1-5-21-…"), or
// the guard's text for the user.
platform::SidResult process_user_sid(HANDLE process);

// The running copy of this user: its tray window, checked to be owned by another process of the
// same user running "brindlepot.exe" or "velnor.exe", and asked for its version (1 s at most).
platform::CopyLookup find_running_copy(const std::string& own_sid);

// The guard's system calls.
class Win32ProcessOps final : public platform::ProcessOps {
 public:
  platform::SidResult own_user_sid() override;
  std::unique_ptr<platform::GuardMutex> create_mutex(const std::string& name) override;
  platform::CopyLookup find_running_copy(const std::string& own_sid) override;
  std::uint32_t window_owner(std::uintptr_t window) override;
  bool post_message(std::uintptr_t window, std::uint32_t message) override;
  void allow_set_foreground(std::uint32_t process_id) override;
};

// Message boxes without an owner: notices captioned "Velnor", questions with "No" the default.
class Win32GuardUi final : public platform::GuardUi {
 public:
  void show_notice(std::string_view text) override;
  bool ask_yes_no(std::string_view title, std::string_view text) override;
};

}  // namespace brindlepot::windows
