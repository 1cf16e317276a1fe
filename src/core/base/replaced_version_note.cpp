#include "core/base/replaced_version_note.h"

namespace brindlepot::core {

bool ReplacedVersionNote::set(std::string version) {
  std::lock_guard lock(mutex_);
  if (version_) return false;
  version_ = std::move(version);
  return true;
}

std::optional<std::string> ReplacedVersionNote::get() const {
  std::lock_guard lock(mutex_);
  return version_;
}

ReplacedVersionNote& replaced_version_note() {
  static ReplacedVersionNote note;
  return note;
}

}  // namespace brindlepot::core
