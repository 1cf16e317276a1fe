#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/control/telemetry.h"
#include "support/fake_clock.h"

namespace {

using brindlepot::core::Telemetry;

// Every series at its cap, all inside the 10 s window, with scattered values so the percentile
// selection does real work. The clock stands still, so each snapshot sees the same full state.
void fill(Telemetry& telemetry, std::uint64_t now_us) {
  std::mt19937_64 random(42);
  std::uniform_int_distribution<std::uint64_t> delay(0, 40'000);
  telemetry.record_clock_sample(-250, 800);
  const std::uint64_t start = now_us - 9'000'000;
  for (std::uint64_t i = 0; i < Telemetry::kSeriesCap; ++i) {
    const std::uint64_t at = start + i * 2000;
    telemetry.record_motion_captured(at);
    telemetry.record_motion_sent(at - delay(random), at);
    telemetry.record_motion_arrival(at - delay(random), at - delay(random) / 4, at);
    telemetry.record_injection(at - delay(random), at);
    telemetry.record_injection_duration(at, delay(random) / 100);
  }
}

// Taken on the runtime thread about every 150 ms, under the lock the pointer output also needs.
void BM_TelemetrySnapshotFullSeries(benchmark::State& state) {
  const brindlepot::test::FakeClock clock;
  Telemetry telemetry(clock);
  fill(telemetry, static_cast<std::uint64_t>(clock.unix_micros()));
  for (auto _ : state) benchmark::DoNotOptimize(telemetry.snapshot(12));
  const auto stats = telemetry.snapshot(12);
  state.counters["latency_samples"] = static_cast<double>(stats.latency ? stats.latency->samples : 0);
}
BENCHMARK(BM_TelemetrySnapshotFullSeries)->Unit(benchmark::kMicrosecond);

// The pointer output records every applied move; a full series must not make that dearer.
void BM_TelemetryRecordInjectionFullSeries(benchmark::State& state) {
  const brindlepot::test::FakeClock clock;
  Telemetry telemetry(clock);
  const auto now = static_cast<std::uint64_t>(clock.unix_micros());
  fill(telemetry, now);
  std::uint64_t at = now;
  for (auto _ : state) {
    telemetry.record_injection(at - 5000, at);
    ++at;
  }
}
BENCHMARK(BM_TelemetryRecordInjectionFullSeries);

// One series' percentiles, of which the snapshot takes five; done outside the data lock.
void BM_TelemetrySummarizeFullSeries(benchmark::State& state) {
  std::mt19937_64 random(42);
  std::uniform_int_distribution<std::uint64_t> delay(0, 40'000);
  std::vector<std::uint64_t> series(Telemetry::kSeriesCap);
  for (auto& value : series) value = delay(random);
  for (auto _ : state) benchmark::DoNotOptimize(Telemetry::summarize(series));
}
BENCHMARK(BM_TelemetrySummarizeFullSeries)->Unit(benchmark::kMicrosecond);

}  // namespace
