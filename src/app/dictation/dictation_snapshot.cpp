#include "app/dictation/dictation_snapshot.h"

#include <utility>

namespace brindlepot::app {

DictationSnapshotSlot& DictationSnapshotSlot::process() {
  static DictationSnapshotSlot slot;
  return slot;
}

void DictationSnapshotSlot::publish(const std::function<DictationSnapshot()>& build) {
  std::lock_guard lock(mutex_);
  if (spoiled_) return;
  // Stays set when building throws: the writer failed while holding the slot.
  spoiled_ = true;
  DictationSnapshot next = build();
  value_ = std::move(next);
  spoiled_ = false;
}

DictationSnapshot DictationSnapshotSlot::read() const {
  std::lock_guard lock(mutex_);
  if (spoiled_ || !value_) return {};
  return *value_;
}

DictationSnapshot dictation_snapshot() { return DictationSnapshotSlot::process().read(); }

}  // namespace brindlepot::app
