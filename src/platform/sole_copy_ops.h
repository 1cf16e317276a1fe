#pragma once

#include <cstdio>

#include "platform/instance_guard.h"

namespace brindlepot::platform {

// The guard's system off Windows: there is no tray window to hand over to, so the lock is
// always free and no other copy is ever found; the guard then proceeds at once.
class SoleCopyProcessOps final : public ProcessOps {
 public:
  SidResult own_user_sid() override;
  std::unique_ptr<GuardMutex> create_mutex(const std::string& name) override;
  CopyLookup find_running_copy(const std::string& own_sid) override;
  std::uint32_t window_owner(std::uintptr_t window) override;
  bool post_message(std::uintptr_t window, std::uint32_t message) override;
  void allow_set_foreground(std::uint32_t process_id) override;
};

// Messages on a stream (standard error) where there are no message boxes; every question is
// answered "No", the default answer.
class StreamGuardUi final : public GuardUi {
 public:
  explicit StreamGuardUi(std::FILE* out) : out_(out) {}
  void show_notice(std::string_view text) override;
  bool ask_yes_no(std::string_view title, std::string_view text) override;

 private:
  std::FILE* out_;
};

}  // namespace brindlepot::platform
