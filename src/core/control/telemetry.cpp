#include "core/control/telemetry.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <vector>

#include "core/base/unix_time.h"

namespace brindlepot::core {
namespace {

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kI64MaxMagnitude = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// The sum of two unsigned 64-bit values, kept exact in 65 bits. Stamps come from two clocks and
// from the network, so differences of sums are taken this way rather than in 64 bits that wrap.
struct Sum65 {
  std::uint64_t carry;
  std::uint64_t low;
};

Sum65 add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t low = a + b;
  return {low < a ? 1u : 0u, low};
}

bool less(Sum65 a, Sum65 b) { return a.carry != b.carry ? a.carry < b.carry : a.low < b.low; }

// larger - smaller, for larger >= smaller; the result keeps its 65th bit in `carry`.
Sum65 difference(Sum65 larger, Sum65 smaller) {
  const std::uint64_t borrow = larger.low < smaller.low ? 1u : 0u;
  return {larger.carry - smaller.carry - borrow, larger.low - smaller.low};
}

std::uint64_t saturate(Sum65 value) { return value.carry != 0 ? kU64Max : value.low; }

std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
}

std::uint64_t positive_part(std::int64_t value) { return value > 0 ? static_cast<std::uint64_t>(value) : 0; }
std::uint64_t negative_part(std::int64_t value) { return value < 0 ? magnitude(value) : 0; }

// (a - b) + offset when it lies in [0, max_us].
std::optional<std::uint64_t> offset_difference_within(std::uint64_t a, std::uint64_t b, std::int64_t offset,
                                                      std::uint64_t max_us) {
  const Sum65 plus = add(a, positive_part(offset));
  const Sum65 minus = add(b, negative_part(offset));
  if (less(plus, minus)) return std::nullopt;
  const Sum65 result = difference(plus, minus);
  if (result.carry != 0 || result.low > max_us) return std::nullopt;
  return result.low;
}

void saturating_increment(std::uint64_t& counter) {
  if (counter != kU64Max) ++counter;
}

std::uint64_t time_of(std::uint64_t at_us) { return at_us; }
template <class E>
std::uint64_t time_of(const E& entry) {
  return entry.at_us;
}

template <class T>
void drop_before(BoundedSeries<T>& series, std::uint64_t cutoff_us) {
  while (!series.empty() && time_of(series.front()) < cutoff_us) series.pop_front();
}

double rate_hz(const BoundedSeries<std::uint64_t>& times, std::uint64_t now_us) {
  if (times.empty() || times.front() >= now_us) return 0.0;
  return static_cast<double>(times.size()) * 1'000'000.0 / static_cast<double>(now_us - times.front());
}

std::optional<double> age_ms(const std::optional<std::uint64_t>& stamp, std::uint64_t now_us) {
  if (!stamp) return std::nullopt;
  return static_cast<double>(now_us > *stamp ? now_us - *stamp : 0) / 1000.0;
}

// The k-th smallest of `values` (k < size) by most-significant-digit radix selection: a few
// linear passes, so a full series stays cheap even in an unoptimised build. `scratch` carries
// the surviving candidates from one digit to the next; `values` is left as it is.
std::uint64_t select_kth(std::span<const std::uint64_t> values, std::size_t k, std::vector<std::uint64_t>& scratch) {
  constexpr int kDigitBits = 8;
  constexpr std::uint64_t kDigitMask = (std::uint64_t{1} << kDigitBits) - 1;
  std::uint64_t all_bits = 0;
  for (const std::uint64_t value : values) all_bits |= value;
  int shift = std::max(0, static_cast<int>(std::bit_width(all_bits)) - kDigitBits);

  scratch.resize(values.size());
  const std::uint64_t* from = values.data();
  std::size_t count = values.size();
  for (;;) {
    std::array<std::size_t, kDigitMask + 1> histogram{};
    for (std::size_t i = 0; i < count; ++i) ++histogram[(from[i] >> shift) & kDigitMask];
    std::uint64_t digit = 0;
    while (k >= histogram[digit]) k -= histogram[digit++];

    // Later passes filter scratch in place: an element is read before its slot can be written.
    std::uint64_t* to = scratch.data();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (((from[i] >> shift) & kDigitMask) == digit) to[kept++] = from[i];
    }
    // At the last digit every candidate left is equal.
    if (shift == 0 || kept == 1) return to[k];
    from = to;
    count = kept;
    shift = std::max(0, shift - kDigitBits);
  }
}

std::size_t nearest_rank_index(std::size_t n, std::size_t percent) {
  const std::size_t rank = (n * percent + 99) / 100;
  return std::min(n - 1, rank == 0 ? 0 : rank - 1);
}

}  // namespace

ClockSample clock_sample_from_heartbeat(std::uint64_t sent_unix_us, std::uint64_t received_unix_us,
                                        std::uint64_t ack_sent_unix_us, std::uint64_t now_us) {
  ClockSample sample;

  // offset = ((received + ack_sent) - (sent + now)) / 2, truncated toward zero.
  const Sum65 peer = add(received_unix_us, ack_sent_unix_us);
  const Sum65 local = add(sent_unix_us, now_us);
  const bool peer_behind = less(peer, local);
  const Sum65 spread = peer_behind ? difference(local, peer) : difference(peer, local);
  const std::uint64_t half = (spread.carry << 63) | (spread.low >> 1);
  if (!peer_behind) {
    sample.offset_us = static_cast<std::int64_t>(std::min(half, kI64MaxMagnitude));
  } else if (half > kI64MaxMagnitude) {
    sample.offset_us = std::numeric_limits<std::int64_t>::min();
  } else {
    sample.offset_us = -static_cast<std::int64_t>(half);
  }

  // rtt = (now - sent) - (ack_sent - received), regrouped so nothing wraps.
  const Sum65 elapsed_plus = add(now_us, received_unix_us);
  const Sum65 elapsed_minus = add(sent_unix_us, ack_sent_unix_us);
  sample.rtt_us = less(elapsed_minus, elapsed_plus) ? saturate(difference(elapsed_plus, elapsed_minus)) : 0;
  return sample;
}

Telemetry::Telemetry(const Clock& clock) : clock_(clock) {}

void Telemetry::record_motion_captured(std::uint64_t at_us) {
  std::scoped_lock lock(mutex_);
  saturating_increment(captured_);
  last_capture_us_ = at_us;
  capture_times_.push_back(at_us);
}

void Telemetry::record_motion_sent(std::uint64_t captured_at_us, std::uint64_t sent_at_us) {
  std::scoped_lock lock(mutex_);
  saturating_increment(sent_);
  last_send_us_ = sent_at_us;
  send_times_.push_back(sent_at_us);
  // A sender clock that stepped back gives no meaningful queue delay.
  if (sent_at_us >= captured_at_us) {
    queue_delay_.push_back(Entry{sent_at_us, sent_at_us - captured_at_us});
  }
}

void Telemetry::record_motion_arrival(std::uint64_t captured_at_us, std::uint64_t sent_at_us,
                                      std::uint64_t arrived_at_us) {
  std::scoped_lock lock(mutex_);
  saturating_increment(arrived_);
  last_arrival_us_ = arrived_at_us;
  arrival_times_.push_back(arrived_at_us);
  // The peer's own queue delay travels in the sample.
  if (sent_at_us >= captured_at_us) {
    queue_delay_.push_back(Entry{arrived_at_us, sent_at_us - captured_at_us});
  }

  // Transit mixes the two clocks; only its change from one sample to the next is meaningful.
  const Transit transit = arrived_at_us >= sent_at_us ? Transit{false, arrived_at_us - sent_at_us}
                                                      : Transit{true, sent_at_us - arrived_at_us};
  if (previous_transit_) {
    std::uint64_t jitter = 0;
    if (transit.negative == previous_transit_->negative) {
      jitter = transit.magnitude >= previous_transit_->magnitude ? transit.magnitude - previous_transit_->magnitude
                                                                 : previous_transit_->magnitude - transit.magnitude;
    } else {
      jitter = saturate(add(transit.magnitude, previous_transit_->magnitude));
    }
    arrival_jitter_.push_back(Entry{arrived_at_us, jitter});
  }
  previous_transit_ = transit;
}

void Telemetry::record_injection(std::uint64_t captured_at_us, std::uint64_t injected_at_us) {
  std::scoped_lock lock(mutex_);
  saturating_increment(injected_);
  if (last_injection_us_) {
    const std::uint64_t interval = injected_at_us > *last_injection_us_ ? injected_at_us - *last_injection_us_ : 0;
    injection_interval_.push_back(Entry{injected_at_us, interval});
  }
  last_injection_us_ = injected_at_us;
  injection_times_.push_back(injected_at_us);

  // Capture is on the peer's clock: without a heartbeat offset the two cannot be compared.
  if (clock_offset_us_) {
    if (auto latency = offset_difference_within(injected_at_us, captured_at_us, *clock_offset_us_, kMaxLatencyUs)) {
      latency_.push_back(Entry{injected_at_us, *latency});
    }
  }
}

void Telemetry::record_injection_duration(std::uint64_t at_us, std::uint64_t duration_us) {
  std::scoped_lock lock(mutex_);
  injection_duration_.push_back(Entry{at_us, duration_us});
}

void Telemetry::record_stale() {
  std::scoped_lock lock(mutex_);
  saturating_increment(stale_events_);
}

void Telemetry::record_clock_sample(std::int64_t offset_us, std::uint64_t rtt_us) {
  std::scoped_lock lock(mutex_);
  clock_samples_.push_back(ClockSample{rtt_us, offset_us});
  // The quickest round trip was the least disturbed; of equal ones the oldest stays in charge.
  std::optional<ClockSample> best;
  clock_samples_.for_each([&](const ClockSample& sample) {
    if (!best || sample.rtt_us < best->rtt_us) best = sample;
  });
  clock_offset_us_ = best->offset_us;
  clock_rtt_us_ = best->rtt_us;
}

void Telemetry::reset() {
  std::scoped_lock lock(mutex_);
  capture_times_.clear();
  send_times_.clear();
  arrival_times_.clear();
  injection_times_.clear();
  queue_delay_.clear();
  latency_.clear();
  arrival_jitter_.clear();
  injection_interval_.clear();
  injection_duration_.clear();
  clock_samples_.clear();
  last_capture_us_.reset();
  last_send_us_.reset();
  last_arrival_us_.reset();
  last_injection_us_.reset();
  previous_transit_.reset();
  clock_offset_us_.reset();
  clock_rtt_us_.reset();
}

void Telemetry::prune_before(std::uint64_t cutoff_us) {
  drop_before(capture_times_, cutoff_us);
  drop_before(send_times_, cutoff_us);
  drop_before(arrival_times_, cutoff_us);
  drop_before(injection_times_, cutoff_us);
  drop_before(queue_delay_, cutoff_us);
  drop_before(latency_, cutoff_us);
  drop_before(arrival_jitter_, cutoff_us);
  drop_before(injection_interval_, cutoff_us);
  drop_before(injection_duration_, cutoff_us);
}

MotionStats Telemetry::snapshot(std::uint64_t coalesced) {
  // Percentiles are taken on copies after the data lock is released, so the recorders (the
  // pointer output above all) never wait behind the selection work.
  std::scoped_lock snapshot_lock(snapshot_mutex_);
  auto& values = snapshot_values_;

  MotionStats stats;
  {
    std::scoped_lock lock(mutex_);
    const std::uint64_t now = unix_time_us(clock_);
    prune_before(now > kWindowUs ? now - kWindowUs : 0);

    stats.captured = captured_;
    stats.sent = sent_;
    stats.arrived = arrived_;
    stats.injected = injected_;
    stats.coalesced = coalesced;
    stats.stale_events = stale_events_;

    stats.capture_hz = rate_hz(capture_times_, now);
    stats.send_hz = rate_hz(send_times_, now);
    stats.arrival_hz = rate_hz(arrival_times_, now);
    stats.injection_hz = rate_hz(injection_times_, now);

    const std::uint64_t offered = saturate(add(sent_, coalesced));
    if (offered != 0) {
      stats.coalescing_percent = static_cast<double>(coalesced) * 100.0 / static_cast<double>(offered);
    }

    if (clock_offset_us_) stats.clock_offset_ms = static_cast<double>(*clock_offset_us_) / 1000.0;
    if (clock_rtt_us_) stats.clock_rtt_ms = static_cast<double>(*clock_rtt_us_) / 1000.0;

    const std::array<const BoundedSeries<Entry>*, std::tuple_size_v<decltype(snapshot_values_)>> series = {
        &queue_delay_, &latency_, &arrival_jitter_, &injection_interval_, &injection_duration_};
    for (std::size_t i = 0; i < series.size(); ++i) {
      std::vector<std::uint64_t>& out = values[i];
      out.resize(series[i]->size());
      std::uint64_t* next = out.data();
      series[i]->for_each([&](const Entry& entry) { *next++ = entry.value_us; });
    }

    stats.age.since_capture_ms = age_ms(last_capture_us_, now);
    stats.age.since_send_ms = age_ms(last_send_us_, now);
    stats.age.since_arrival_ms = age_ms(last_arrival_us_, now);
    stats.age.since_injection_ms = age_ms(last_injection_us_, now);
  }

  stats.queue_delay = summarize(values[0], snapshot_scratch_);
  stats.latency = summarize(values[1], snapshot_scratch_);
  stats.arrival_jitter = summarize(values[2], snapshot_scratch_);
  stats.injection_interval = summarize(values[3], snapshot_scratch_);
  stats.injection_duration = summarize(values[4], snapshot_scratch_);
  return stats;
}

std::optional<LatencySummary> Telemetry::summarize(std::span<const std::uint64_t> values) {
  std::vector<std::uint64_t> scratch;
  return summarize(values, scratch);
}

std::optional<LatencySummary> Telemetry::summarize(std::span<const std::uint64_t> values,
                                                   std::vector<std::uint64_t>& scratch) {
  if (values.empty()) return std::nullopt;
  const std::size_t n = values.size();
  const std::uint64_t p50 = select_kth(values, nearest_rank_index(n, 50), scratch);
  const std::uint64_t p95 = select_kth(values, nearest_rank_index(n, 95), scratch);
  return LatencySummary{.samples = n,
                        .p50_ms = static_cast<double>(p50) / 1000.0,
                        .p95_ms = static_cast<double>(p95) / 1000.0};
}

}  // namespace brindlepot::core
