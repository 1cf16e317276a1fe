// Motion latency between two complete runtimes on loopback (real links, Noise and QUIC, mock
// computers), each ticked on its own thread as the runtime thread ticks it. Counters are p50 and
// p95 in microseconds. A motion's way splits into:
//   pacing     captured on A -> sent by A's motion channel: A's runtime pass (it sleeps up to
//              4 ms between passes) and the channel's fixed 8.333 ms send interval, both by design;
//   wire       sent by A -> arrived at B's link: what the transport itself adds;
//   transport  captured on A -> arrived at B (pacing + wire);
//   end_to_end captured on A -> injected on B (the pointer where the motion takes it), which adds
//              B's runtime pass, B's playout delay and its 8.333 ms pointer-output tick;
//   beyond_playout  end_to_end minus the playout delay B's buffer reports at that moment.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/runtime/runtime_thread.h"
#include "core/base/unix_time.h"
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
  if (!pair.run_until(
          [&] { return pair.a.control() == ControlState::Local && pair.b.control() == ControlState::Remote; }, 10s)) {
    return "the runtimes did not pair";
  }
  pair.a_moves(30.0, 0.0);
  if (!pair.run_until([&] { return pair.b.control() == ControlState::Local; }, 10s)) return "the pointer did not cross";
  for (int i = 0; i < 10; ++i) pair.a_moves(90.0, 0.0);
  if (!pair.run_until([&] { return pair.b.mock->cursor().x == 901; }, 10s)) return "B's pointer did not follow";
  return std::nullopt;
}

// Per-sample figures in microseconds, reported as p50 and p95 counters.
class Figures {
 public:
  void add(const std::string& name, double value_us) { values_[name].push_back(value_us); }
  void report(benchmark::State& state) const {
    for (const auto& [name, values] : values_) {
      state.counters[name + "_p50_us"] = percentile(values, 0.50);
      state.counters[name + "_p95_us"] = percentile(values, 0.95);
    }
  }

 private:
  std::map<std::string, std::vector<double>> values_;
};

// When the stage whose age is `age_ms` last happened, read at `read_at_us`.
std::optional<double> happened_at(std::uint64_t read_at_us, std::optional<double> age_ms) {
  if (!age_ms) return std::nullopt;
  return static_cast<double>(read_at_us) - *age_ms * 1000.0;
}

double playout_delay_us(test::RuntimePairSide& side) {
  return side.runtime->engine().motion_injector().playout_stats().effective_delay_ms * 1000.0;
}

// One motion at a time: each waits until the previous one is on B's screen.
void BM_RuntimeMotionLatency(benchmark::State& state) {
  test::RuntimePair pair;
  if (auto failed = pair_and_cross(pair)) {
    state.SkipWithError(failed->c_str());
    return;
  }

  Figures figures;
  const std::shared_ptr<core::Telemetry> a_telemetry = pair.a.runtime->link().telemetry();
  const std::shared_ptr<core::Telemetry> b_telemetry = pair.b.runtime->link().telemetry();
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
      while (pair.b.mock->cursor().x != target && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20us);
      const std::uint64_t injected_at = core::unix_time_us(clock);
      if (pair.b.mock->cursor().x != target) {
        state.SkipWithError("a motion did not arrive within 2 s");
        break;
      }
      state.PauseTiming();
      const double delay_us = playout_delay_us(pair.b);
      const std::uint64_t read_at = core::unix_time_us(clock);
      const auto sent_at = happened_at(read_at, a_telemetry->snapshot(0).age.since_send_ms);
      const auto arrived_at = happened_at(read_at, b_telemetry->snapshot(0).age.since_arrival_ms);
      const auto captured = static_cast<double>(captured_at);
      if (sent_at && arrived_at) {
        figures.add("pacing", *sent_at - captured);
        figures.add("wire", *arrived_at - *sent_at);
        figures.add("transport", *arrived_at - captured);
      }
      const auto end_to_end = static_cast<double>(injected_at - captured_at);
      figures.add("end_to_end", end_to_end);
      figures.add("beyond_playout", end_to_end - delay_us);
      figures.add("playout_delay", delay_us);
      step = -step;
      state.ResumeTiming();
    }
  }
  figures.report(state);
}
BENCHMARK(BM_RuntimeMotionLatency)->Iterations(300)->UseRealTime()->Unit(benchmark::kMillisecond);

// A steady stream at a mouse's 125 Hz: B's own figures for capture on A to injection on B, and
// for the pacing A's samples went through before sending.
void BM_RuntimeMotionStream(benchmark::State& state) {
  test::RuntimePair pair;
  if (auto failed = pair_and_cross(pair)) {
    state.SkipWithError(failed->c_str());
    return;
  }
  const std::shared_ptr<core::Telemetry> b_telemetry = pair.b.runtime->link().telemetry();
  std::vector<double> delays_us;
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
        delays_us.push_back(playout_delay_us(pair.b));
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  const core::MotionStats stats = b_telemetry->snapshot(0);
  // The delay while the stream flowed; it falls back once the stream ends.
  const double delay_us = percentile(delays_us, 0.50);
  state.counters["injected"] = static_cast<double>(stats.injected);
  state.counters["playout_delay_p50_us"] = delay_us;
  if (stats.latency) {
    state.counters["end_to_end_p50_us"] = stats.latency->p50_ms * 1000.0;
    state.counters["end_to_end_p95_us"] = stats.latency->p95_ms * 1000.0;
    state.counters["beyond_playout_p50_us"] = stats.latency->p50_ms * 1000.0 - delay_us;
    state.counters["beyond_playout_p95_us"] = stats.latency->p95_ms * 1000.0 - delay_us;
  }
  // The pacing on A (runtime pass and send interval), as the samples themselves carry it.
  if (stats.queue_delay) {
    state.counters["pacing_p50_us"] = stats.queue_delay->p50_ms * 1000.0;
    state.counters["pacing_p95_us"] = stats.queue_delay->p95_ms * 1000.0;
  }
}
BENCHMARK(BM_RuntimeMotionStream)->Iterations(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// Context switches of every thread of this process so far: each one a thread that woke up.
double process_wakeups() {
  double total = 0.0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
        total += std::stod(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

double process_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// What a paired runtime pair costs while nothing moves: the pointer rests on B, both runtimes
// tick, and the process's wake-ups per second and share of one core are counted over 10 s.
void BM_RuntimePairAtRest(benchmark::State& state) {
  test::RuntimePair pair;
  if (auto failed = pair_and_cross(pair)) {
    state.SkipWithError(failed->c_str());
    return;
  }
  double wakeups = 0.0;
  double cpu = 0.0;
  double seconds = 0.0;
  {
    Ticker a_ticker(pair.a);
    Ticker b_ticker(pair.b);
    // Let the crossing's motion play out first.
    std::this_thread::sleep_for(1s);
    for (auto _ : state) {
      const double wakeups_before = process_wakeups();
      const double cpu_before = process_cpu_seconds();
      const auto started = std::chrono::steady_clock::now();
      std::this_thread::sleep_for(10s);
      seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      cpu += process_cpu_seconds() - cpu_before;
      wakeups += process_wakeups() - wakeups_before;
    }
  }
  state.counters["wakeups_per_s"] = wakeups / seconds;
  state.counters["cpu_percent_of_core"] = 100.0 * cpu / seconds;
}
BENCHMARK(BM_RuntimePairAtRest)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
