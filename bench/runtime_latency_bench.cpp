// Motion latency between two complete runtimes on loopback (real links, Noise and QUIC, mock
// computers), each ticked on its own thread as the runtime thread ticks it. One motion at a time
// is captured on A; the counters give p50 and p95 in microseconds of transport (captured on A →
// arrived at B's link) and end to end (captured on A → injected on B, the pointer where the
// motion takes it: B's playout delay and pointer-output tick included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/runtime/runtime_thread.h"
#include "core/unix_time.h"
#include "support/runtime_pair.h"

namespace {

using namespace brindlepot;
using namespace std::chrono_literals;
using core::ControlState;

double percentile(std::vector<double> values, double rank) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(rank * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

// Runs `side`'s passes on a thread of its own until stopped.
class Ticker {
 public:
  explicit Ticker(test::RuntimePairSide& side)
      : thread_([this, &side] {
          while (!stop_.load()) side.runtime->tick(app::kRuntimeTickBudget);
        }) {}
  ~Ticker() {
    stop_.store(true);
    thread_.join();
  }
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Pairs the two runtimes, crosses A's pointer to B and moves it to the middle of B's screen; the
// error text when a step does not happen within its deadline.
std::optional<std::string> pair_and_cross(test::RuntimePair& pair) {
  if (auto failed = pair.start()) return failed;
  if (!pair.run_until([&] { return pair.a.control() == ControlState::Local && pair.b.control() == ControlState::Remote; },
                      10s)) {
    return "the runtimes did not pair";
  }
  pair.a_moves(30.0, 0.0);
  if (!pair.run_until([&] { return pair.b.control() == ControlState::Local; }, 10s)) return "the pointer did not cross";
  for (int i = 0; i < 10; ++i) pair.a_moves(90.0, 0.0);
  if (!pair.run_until([&] { return pair.b.mock->cursor().x == 901; }, 10s)) return "B's pointer did not follow";
  return std::nullopt;
}

void BM_RuntimeMotionLatency(benchmark::State& state) {
  test::RuntimePair pair;
  if (auto failed = pair_and_cross(pair)) {
    state.SkipWithError(failed->c_str());
    return;
  }

  std::vector<double> transport_us;
  std::vector<double> end_to_end_us;
  const std::shared_ptr<core::Telemetry> b_telemetry = pair.b.runtime->link().shared()->telemetry();
  const core::Clock& clock = core::system_clock();
  {
    Ticker a_ticker(pair.a);
    Ticker b_ticker(pair.b);
    double step = 5.0;
    for (auto _ : state) {
      const int target = pair.b.mock->cursor().x + static_cast<int>(step);
      const std::uint64_t captured_at = core::unix_time_us(clock);
      pair.a.mock->mock_capture().move_mouse(step, 0.0);
      const auto deadline = std::chrono::steady_clock::now() + 2s;
      while (pair.b.mock->cursor().x != target && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20us);
      const std::uint64_t injected_at = core::unix_time_us(clock);
      if (pair.b.mock->cursor().x != target) {
        state.SkipWithError("a motion did not arrive within 2 s");
        break;
      }
      state.PauseTiming();
      const core::MotionStats stats = b_telemetry->snapshot(0);
      const std::uint64_t read_at = core::unix_time_us(clock);
      if (stats.age.since_arrival_ms) {
        const double arrived_at = static_cast<double>(read_at) - *stats.age.since_arrival_ms * 1000.0;
        transport_us.push_back(arrived_at - static_cast<double>(captured_at));
      }
      end_to_end_us.push_back(static_cast<double>(injected_at - captured_at));
      step = -step;
      state.ResumeTiming();
    }
  }
  state.counters["transport_p50_us"] = percentile(transport_us, 0.50);
  state.counters["transport_p95_us"] = percentile(transport_us, 0.95);
  state.counters["end_to_end_p50_us"] = percentile(end_to_end_us, 0.50);
  state.counters["end_to_end_p95_us"] = percentile(end_to_end_us, 0.95);
  // B's own view (capture stamp to injection), a check on the figures above.
  if (const auto latency = b_telemetry->snapshot(0).latency) {
    state.counters["b_telemetry_p50_us"] = latency->p50_ms * 1000.0;
    state.counters["b_telemetry_p95_us"] = latency->p95_ms * 1000.0;
  }
}
BENCHMARK(BM_RuntimeMotionLatency)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// A steady stream at a mouse's 125 Hz: B's own figures for capture on A to injection on B, and
// for the time A's samples waited before sending.
void BM_RuntimeMotionStream(benchmark::State& state) {
  test::RuntimePair pair;
  if (auto failed = pair_and_cross(pair)) {
    state.SkipWithError(failed->c_str());
    return;
  }
  const std::shared_ptr<core::Telemetry> b_telemetry = pair.b.runtime->link().shared()->telemetry();
  {
    Ticker a_ticker(pair.a);
    Ticker b_ticker(pair.b);
    auto next = std::chrono::steady_clock::now();
    double step = 3.0;
    for (auto _ : state) {
      for (int i = 0; i < 125; ++i) {
        std::this_thread::sleep_until(next);
        next += 8ms;
        pair.a.mock->mock_capture().move_mouse(step, 0.0);
        step = -step;
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  const core::MotionStats stats = b_telemetry->snapshot(0);
  state.counters["injected"] = static_cast<double>(stats.injected);
  if (stats.latency) {
    state.counters["end_to_end_p50_us"] = stats.latency->p50_ms * 1000.0;
    state.counters["end_to_end_p95_us"] = stats.latency->p95_ms * 1000.0;
  }
  if (stats.queue_delay) {
    state.counters["send_queue_p50_us"] = stats.queue_delay->p50_ms * 1000.0;
    state.counters["send_queue_p95_us"] = stats.queue_delay->p95_ms * 1000.0;
  }
}
BENCHMARK(BM_RuntimeMotionStream)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
