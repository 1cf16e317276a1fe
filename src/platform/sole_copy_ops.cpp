#include "platform/sole_copy_ops.h"

#include <fmt/format.h>

namespace brindlepot::platform {

namespace {

class FreeMutex final : public GuardMutex {
 public:
  Wait wait(std::chrono::milliseconds) override { return Wait::Owned; }
};

}  // namespace

SidResult SoleCopyProcessOps::own_user_sid() {
  return {.sid = std::string(), .error = {}};
}

std::unique_ptr<GuardMutex> SoleCopyProcessOps::create_mutex(const std::string&) {
  return std::make_unique<FreeMutex>();
}

CopyLookup SoleCopyProcessOps::find_running_copy(const std::string&) {
  return NoRunningCopy{};
}

std::uint32_t SoleCopyProcessOps::window_owner(std::uintptr_t) {
  return 0;
}

bool SoleCopyProcessOps::post_message(std::uintptr_t, std::uint32_t) {
  return false;
}

void SoleCopyProcessOps::allow_set_foreground(std::uint32_t) {}

void StreamGuardUi::show_notice(std::string_view text) {
  fmt::print(out_, "Velnor: {}\n", text);
  std::fflush(out_);
}

bool StreamGuardUi::ask_yes_no(std::string_view title, std::string_view text) {
  fmt::print(out_, "{}\n{}\n(answered No)\n", title, text);
  std::fflush(out_);
  return false;
}

}  // namespace brindlepot::platform
