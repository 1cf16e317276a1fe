#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/base/bounded_series.h"
#include "core/base/clock.h"

namespace brindlepot::core {

// Nearest-rank percentiles of one series, in milliseconds.
struct LatencySummary {
  std::uint64_t samples = 0;
  double p50_ms = 0.0;
  double p95_ms = 0.0;

  bool operator==(const LatencySummary&) const = default;
};

// Milliseconds since the latest stamp of each stage; absent when the stage has not happened.
struct MotionAges {
  std::optional<double> since_capture_ms;
  std::optional<double> since_send_ms;
  std::optional<double> since_arrival_ms;
  std::optional<double> since_injection_ms;

  bool operator==(const MotionAges&) const = default;
};

// A snapshot of the motion pipeline. Field order is the order the motion trace writes.
struct MotionStats {
  std::uint64_t captured = 0;
  std::uint64_t sent = 0;
  std::uint64_t arrived = 0;
  std::uint64_t injected = 0;
  std::uint64_t coalesced = 0;
  std::uint64_t stale_events = 0;
  double capture_hz = 0.0;
  double send_hz = 0.0;
  double arrival_hz = 0.0;
  double injection_hz = 0.0;
  double coalescing_percent = 0.0;
  std::optional<double> clock_offset_ms;
  std::optional<double> clock_rtt_ms;
  std::optional<LatencySummary> queue_delay;
  std::optional<LatencySummary> latency;
  std::optional<LatencySummary> arrival_jitter;
  std::optional<LatencySummary> injection_interval;
  std::optional<LatencySummary> injection_duration;
  MotionAges age;

  bool operator==(const MotionStats&) const = default;
};

// One heartbeat's view of the peer's clock: offset is the peer's clock minus ours.
struct ClockSample {
  std::uint64_t rtt_us = 0;
  std::int64_t offset_us = 0;

  bool operator==(const ClockSample&) const = default;
};

// The clock sample of one answered heartbeat. `sent_unix_us` and `now_us` are this computer's
// clock (heartbeat sent, acknowledgement arrived); `received_unix_us` and `ack_sent_unix_us` the
// peer's. Exact for any stamps: no intermediate sum can overflow, the offset is truncated toward
// zero and clamped to the signed range, and a negative round trip counts as 0.
ClockSample clock_sample_from_heartbeat(std::uint64_t sent_unix_us, std::uint64_t received_unix_us,
                                        std::uint64_t ack_sent_unix_us, std::uint64_t now_us);

// Motion and heartbeat statistics of one peer link, from capture on one computer to injection on
// the other. Safe to share between threads: the link's threads, the runtime thread and the
// pointer output all write to one instance (hold it in a std::shared_ptr).
//
// Every stamp is wall-clock microseconds since 1970 (`unix_time_us`); capture and send stamps of
// received motion are the peer's clock, all others this computer's.
class Telemetry {
 public:
  static constexpr std::size_t kSeriesCap = 4096;
  static constexpr std::size_t kClockSampleCap = 16;
  static constexpr std::uint64_t kWindowUs = 10'000'000;
  static constexpr std::uint64_t kMaxLatencyUs = 5'000'000;

  // The clock must outlive the telemetry; it is read only by `snapshot`.
  explicit Telemetry(const Clock& clock = system_clock());
  Telemetry(const Telemetry&) = delete;
  Telemetry& operator=(const Telemetry&) = delete;

  // A local motion with a non-zero delta was forwarded to the peer.
  void record_motion_captured(std::uint64_t at_us);
  // A motion message or datagram left for the peer, stamped `sent_at_us`.
  void record_motion_sent(std::uint64_t captured_at_us, std::uint64_t sent_at_us);
  // A motion message or datagram came from the peer (its stamps) at `arrived_at_us` (ours).
  void record_motion_arrival(std::uint64_t captured_at_us, std::uint64_t sent_at_us,
                             std::uint64_t arrived_at_us);
  // A pointer move was applied; `captured_at_us` is the peer's capture stamp of that position.
  void record_injection(std::uint64_t captured_at_us, std::uint64_t injected_at_us);
  // Monotonic time the same move spent in the platform call.
  void record_injection_duration(std::uint64_t at_us, std::uint64_t duration_us);
  // A motion sample was dropped as old or from another crossing.
  void record_stale();
  // A heartbeat acknowledgement gave a clock sample (see clock_sample_from_heartbeat).
  void record_clock_sample(std::int64_t offset_us, std::uint64_t rtt_us);
  // A new session is established: forget everything but the five lifetime counters.
  void reset();
  // Applies the last-10-seconds window (dropping older entries) and summarises. `coalesced` is
  // the link's count of motion samples replaced before sending.
  MotionStats snapshot(std::uint64_t coalesced);

  // Nearest-rank p50 and p95 of `values` (microseconds); none when empty.
  static std::optional<LatencySummary> summarize(std::span<const std::uint64_t> values);

 private:
  struct Entry {
    std::uint64_t at_us;
    std::uint64_t value_us;
  };
  // A signed value wide enough for the difference of two unsigned 64-bit stamps.
  struct Transit {
    bool negative;
    std::uint64_t magnitude;
  };

  void prune_before(std::uint64_t cutoff_us);
  static std::optional<LatencySummary> summarize(std::span<const std::uint64_t> values,
                                                std::vector<std::uint64_t>& scratch);

  const Clock& clock_;
  std::mutex mutex_;
  // Serialises snapshots so their working copies (one per summarised series) can be reused; taken
  // before mutex_, never while holding it.
  std::mutex snapshot_mutex_;
  std::array<std::vector<std::uint64_t>, 5> snapshot_values_;
  std::vector<std::uint64_t> snapshot_scratch_;

  std::uint64_t captured_ = 0;
  std::uint64_t sent_ = 0;
  std::uint64_t arrived_ = 0;
  std::uint64_t injected_ = 0;
  std::uint64_t stale_events_ = 0;

  std::optional<std::uint64_t> last_capture_us_;
  std::optional<std::uint64_t> last_send_us_;
  std::optional<std::uint64_t> last_arrival_us_;
  std::optional<std::uint64_t> last_injection_us_;

  std::optional<Transit> previous_transit_;
  std::optional<std::int64_t> clock_offset_us_;
  std::optional<std::uint64_t> clock_rtt_us_;

  BoundedSeries<std::uint64_t> capture_times_{kSeriesCap};
  BoundedSeries<std::uint64_t> send_times_{kSeriesCap};
  BoundedSeries<std::uint64_t> arrival_times_{kSeriesCap};
  BoundedSeries<std::uint64_t> injection_times_{kSeriesCap};
  BoundedSeries<Entry> queue_delay_{kSeriesCap};
  BoundedSeries<Entry> latency_{kSeriesCap};
  BoundedSeries<Entry> arrival_jitter_{kSeriesCap};
  BoundedSeries<Entry> injection_interval_{kSeriesCap};
  BoundedSeries<Entry> injection_duration_{kSeriesCap};
  BoundedSeries<ClockSample> clock_samples_{kClockSampleCap};
};

}  // namespace brindlepot::core
