#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "app/pointer_output/fixed_ring.h"
#include "core/base/clock.h"
#include "core/control/telemetry.h"
#include "core/wire/message_variants.h"

namespace brindlepot::app {

// The playout buffer's figures as the motion trace shows them.
struct PlayoutStats {
  double desired_delay_ms = 0.0;
  double effective_delay_ms = 0.0;
  std::uint64_t underruns = 0;
  std::uint64_t resyncs = 0;

  bool operator==(const PlayoutStats&) const = default;
};

// What the engine's handle and the pointer-output thread share. Only the sample buffer and the
// last accepted sequence are behind the lock, and the lock is never held across a platform call or
// a wait; everything else is atomic.
struct PointerOutputShared {
  static constexpr std::size_t kMaxBufferedSamples = 64;

  // The clock must outlive every holder of the shared state.
  PointerOutputShared(const core::Clock& clock, std::shared_ptr<core::Telemetry> telemetry)
      : clock(clock), start(clock.now()), telemetry(std::move(telemetry)) {}

  // Microseconds from `start` to `now`, plus one, so that 0 can mean "nothing under way".
  std::uint64_t operation_stamp(core::Instant now) const;

  const core::Clock& clock;
  // Time base of operation_started_us.
  const core::Instant start;
  const std::shared_ptr<core::Telemetry> telemetry;
  // When the thread's current platform work began (operation_stamp); 0 while none is under way.
  // The engine's watchdog compares it with its own reading of the same clock.
  std::atomic<std::uint64_t> operation_started_us{0};

  std::mutex lock;
  std::optional<std::uint64_t> last_sequence;
  // Samples not yet taken by the playout; a full buffer drops its oldest.
  FixedRing<core::msg::MouseMotion, kMaxBufferedSamples> buffer;
  // When the newest of them reached the buffer: the thread keeps its ticks in phase with that.
  std::optional<core::Instant> newest_arrival;
  // The thread waits on its command queue alone: the next accepted sample must wake it.
  bool resting = false;

  // Published by the thread on every tick that finds `active` set.
  std::atomic<std::uint64_t> desired_delay_us{0};
  std::atomic<std::uint64_t> effective_delay_us{0};
  std::atomic<std::uint64_t> underruns{0};
  std::atomic<std::uint64_t> resyncs{0};

  // Playout may run; samples are accepted only while set.
  std::atomic<bool> active{false};
};

// Marks the thread's platform work for the watchdog for as long as it lives, also when the work
// unwinds.
class OperationStamp {
 public:
  explicit OperationStamp(PointerOutputShared& shared) : shared_(shared) {
    shared_.operation_started_us.exchange(shared_.operation_stamp(shared_.clock.now()));
  }
  ~OperationStamp() { shared_.operation_started_us.exchange(0); }
  OperationStamp(const OperationStamp&) = delete;
  OperationStamp& operator=(const OperationStamp&) = delete;

 private:
  PointerOutputShared& shared_;
};

}  // namespace brindlepot::app
