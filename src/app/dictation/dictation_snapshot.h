#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/wire/message_values.h"

namespace brindlepot::app {

// The dictation status the service publishes for the interface: a plain value, copied whole on
// every read.
struct DictationSnapshot {
  std::string this_label;
  // From the first established session on; kept when the session ends.
  std::optional<std::string> peer_label;
  std::vector<std::string> microphones;
  // From the peer's last inventory; empty without a session.
  std::vector<std::string> peer_microphones;
  // Balanced then Accurate, as the downloader reported them when publishing.
  std::vector<core::ModelStateEntry> models;
  std::vector<core::ModelStateEntry> peer_models;
  // Whole, as it was reported.
  std::optional<std::string> last_failure;

  bool operator==(const DictationSnapshot&) const = default;
};

// Where the service on the runtime thread leaves its snapshot for the interface thread: empty
// until the first publish, replaced whole by each one, never cleared, so the last one outlives
// every runtime. A writer that fails while holding it leaves the value as it was and spoils the
// slot: later publishes change nothing and every read gives the empty snapshot.
class DictationSnapshotSlot {
 public:
  // The program's one slot; tests make their own so services in one process stay apart.
  static DictationSnapshotSlot& process();

  // Builds the new value while holding the slot, as publishing must read the downloader's states
  // at that moment.
  void publish(const std::function<DictationSnapshot()>& build);
  // The last published value, or the empty snapshot before the first publish or once spoiled.
  DictationSnapshot read() const;

 private:
  mutable std::mutex mutex_;
  std::optional<DictationSnapshot> value_;
  bool spoiled_ = false;
};

// The program slot's value; the interface reads it on every frame.
DictationSnapshot dictation_snapshot();

}  // namespace brindlepot::app
