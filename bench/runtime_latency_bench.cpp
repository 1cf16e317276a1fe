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
// Further cases: the duration of runtime passes with the program's own dictation service and
// microphones, and the heap a long stream of motion and clipboards leaves held.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/runtime/runtime_parts.h"
#include "app/runtime/runtime_thread.h"
#include "core/base/unix_time.h"
#include "net/link/peer_link.h"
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

// Runs `side`'s passes on a thread of its own until stopped; with `durations`, each pass's
// duration in microseconds is added there (read it once the ticker is gone).
class Ticker {
 public:
  explicit Ticker(test::RuntimePairSide& side, std::vector<double>* durations = nullptr)
      : thread_([this, &side, durations] {
          while (!stop_.load()) {
            const auto started = std::chrono::steady_clock::now();
            side.runtime->tick(app::kRuntimeTickBudget);
            if (durations != nullptr) {
              durations->push_back(
                  std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - started).count());
            }
          }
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

// A steady 125 Hz stream of `seconds` from A to B, as a mouse moves: back and forth by 3 pixels;
// `after_each` runs after each sample.
void stream_at_125_hz(test::RuntimePair& pair, double seconds, const std::function<void()>& after_each = {}) {
  auto next = std::chrono::steady_clock::now();
  double step = 3.0;
  const auto samples = static_cast<int>(seconds * 125.0);
  for (int i = 0; i < samples; ++i) {
    std::this_thread::sleep_until(next);
    next += 8ms;
    pair.a.mock->mock_capture().move_mouse(step, 0.0);
    step = -step;
    if (after_each) after_each();
  }
}

// One session of a steady 125 Hz stream over 4 s on a new pair of runtimes, and so a new handoff
// whose tick phase B's pointer output has to find: B's own figures for capture on A to injection
// on B, and the playout delay while the stream flowed (it falls back once the stream ends).
struct StreamSession {
  core::MotionStats stats;
  double playout_delay_us = 0.0;
};
std::expected<StreamSession, std::string> stream_session() {
  test::RuntimePair pair;
  if (auto failed = pair_and_cross(pair)) return std::unexpected(*failed);
  const std::shared_ptr<core::Telemetry> b_telemetry = pair.b.runtime->link().telemetry();
  std::vector<double> delays_us;
  {
    Ticker a_ticker(pair.a);
    Ticker b_ticker(pair.b);
    // Let the crossing's own motion leave the telemetry's latency window first.
    std::this_thread::sleep_for(1s);
    const std::uint64_t injected_before = b_telemetry->snapshot(0).injected;
    stream_at_125_hz(pair, 4.0, [&] { delays_us.push_back(playout_delay_us(pair.b)); });
    std::this_thread::sleep_for(100ms);
    if (b_telemetry->snapshot(0).injected == injected_before) return std::unexpected("nothing was injected on B");
  }
  StreamSession session{b_telemetry->snapshot(0), percentile(delays_us, 0.50)};
  if (!session.stats.latency) return std::unexpected("B measured no latency");
  return session;
}

// A steady stream at a mouse's 125 Hz in ten sessions. Per session, B's p50 and p95 from capture
// on A to injection on B, the same beyond B's playout delay, and the pacing A's samples went
// through before sending (runtime pass and send interval, as the samples carry it); reported as
// the median over the sessions, with the worst session's p50 beyond the playout delay and each
// session's.
void BM_RuntimeMotionStream(benchmark::State& state) {
  std::map<std::string, std::vector<double>> figures;
  for (auto _ : state) {
    for (int index = 0; index < 10; ++index) {
      auto session = stream_session();
      if (!session) {
        state.SkipWithError(session.error().c_str());
        return;
      }
      const core::MotionStats& stats = session->stats;
      const double delay_us = session->playout_delay_us;
      figures["end_to_end_p50_us"].push_back(stats.latency->p50_ms * 1000.0);
      figures["end_to_end_p95_us"].push_back(stats.latency->p95_ms * 1000.0);
      figures["beyond_playout_p50_us"].push_back(stats.latency->p50_ms * 1000.0 - delay_us);
      figures["beyond_playout_p95_us"].push_back(stats.latency->p95_ms * 1000.0 - delay_us);
      figures["playout_delay_p50_us"].push_back(delay_us);
      if (stats.queue_delay) {
        figures["pacing_p50_us"].push_back(stats.queue_delay->p50_ms * 1000.0);
        figures["pacing_p95_us"].push_back(stats.queue_delay->p95_ms * 1000.0);
      }
      state.counters["session_" + std::to_string(index) + "_beyond_playout_p50_us"] =
          figures["beyond_playout_p50_us"].back();
    }
  }
  for (const auto& [name, values] : figures) state.counters[name] = percentile(values, 0.50);
  const std::vector<double>& beyond = figures["beyond_playout_p50_us"];
  state.counters["beyond_playout_p50_worst_session_us"] = *std::max_element(beyond.begin(), beyond.end());
}
BENCHMARK(BM_RuntimeMotionStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Runtime passes with the program's own dictation service and microphones (range 1: the system's
// audio library, as the program builds them) on both computers, or with dictation off (range 0,
// for comparison on the same machine), over 60 s of a 125 Hz stream: the duration of each pass of
// A and of B, which forward no motion and no keys while a pass lasts.
void BM_RuntimePassWithProgramDictation(benchmark::State& state) {
  test::RuntimePair pair;
  if (state.range(0) != 0) {
    pair.a.make_dictation = app::program_runtime_parts().make_dictation;
    pair.b.make_dictation = app::program_runtime_parts().make_dictation;
  }
  if (auto failed = pair_and_cross(pair)) {
    state.SkipWithError(failed->c_str());
    return;
  }
  std::vector<double> a_passes;
  std::vector<double> b_passes;
  for (auto _ : state) {
    Ticker a_ticker(pair.a, &a_passes);
    Ticker b_ticker(pair.b, &b_passes);
    stream_at_125_hz(pair, 60.0);
  }
  for (const auto& [name, passes] : {std::pair{"a", &a_passes}, std::pair{"b", &b_passes}}) {
    const std::string prefix = std::string(name) + "_pass_";
    state.counters[prefix + "count"] = static_cast<double>(passes->size());
    state.counters[prefix + "p50_us"] = percentile(*passes, 0.50);
    state.counters[prefix + "p99_us"] = percentile(*passes, 0.99);
    state.counters[prefix + "p999_us"] = percentile(*passes, 0.999);
    state.counters[prefix + "max_us"] = passes->empty() ? 0.0 : *std::max_element(passes->begin(), passes->end());
    state.counters[prefix + "over_8ms"] = static_cast<double>(
        std::count_if(passes->begin(), passes->end(), [](double us) { return us > 8000.0; }));
  }
}
BENCHMARK(BM_RuntimePassWithProgramDictation)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// What malloc has handed out and not had back, in bytes.
double heap_in_use() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// A long stream: A sends 100,000 motion samples at 2 kHz (range 0: over the reliable link;
// range 1: over QUIC when it comes up, which sends the newest sample every 8.333 ms) and a new
// 64 kB clipboard text every 500 samples, with a pause of 250 ms for it (the clipboard is read
// only while the pointer rests). The heap held after 10,000 and after 100,000 samples, each read
// once the two runtimes have caught up; no growth after warm-up is the goal. B plays motion out
// at 120 moves a second however fast it comes, and what is kept per move (the telemetry's
// series, the mock computer's record of its calls) fills its 4096 entries in 34 s: 40 s of a
// 125 Hz stream come first, so the two readings are both after warm-up.
void BM_RuntimeMotionSoak(benchmark::State& state) {
  const bool realtime = state.range(0) != 0;
  test::RuntimePair pair;
  if (!realtime) {
    const app::LinkStarter reliable = [](net::LinkConfig config) { return net::PeerLink::start(std::move(config)); };
    pair.a.start_link = reliable;
    pair.b.start_link = reliable;
  }
  if (auto failed = pair_and_cross(pair)) {
    state.SkipWithError(failed->c_str());
    return;
  }
  const std::shared_ptr<core::Telemetry> b_telemetry = pair.b.runtime->link().telemetry();
  double heap_at_10k = 0.0;
  double heap_at_100k = 0.0;
  for (auto _ : state) {
    Ticker a_ticker(pair.a);
    Ticker b_ticker(pair.b);
    const std::string clipboard_body(64 * 1024 - 16, 'x');
    stream_at_125_hz(pair, 40.0);
    auto next = std::chrono::steady_clock::now();
    double step = 3.0;
    for (int sample = 1; sample <= 100'000; ++sample) {
      std::this_thread::sleep_until(next);
      next += 500us;
      pair.a.mock->mock_capture().move_mouse(step, 0.0);
      step = -step;
      if (sample % 500 == 0) {
        pair.a.mock->mock_clipboard().set_text(std::to_string(sample) + clipboard_body);
        std::this_thread::sleep_for(250ms);
        next = std::chrono::steady_clock::now();
      }
      if (sample == 10'000 || sample == 100'000) {
        std::this_thread::sleep_for(300ms);
        (sample == 10'000 ? heap_at_10k : heap_at_100k) = heap_in_use();
        next = std::chrono::steady_clock::now();
      }
    }
  }
  state.counters["heap_after_10k_bytes"] = heap_at_10k;
  state.counters["heap_after_100k_bytes"] = heap_at_100k;
  state.counters["heap_growth_bytes"] = heap_at_100k - heap_at_10k;
  state.counters["b_arrived"] = static_cast<double>(b_telemetry->snapshot(0).arrived);
  state.counters["b_injected"] = static_cast<double>(b_telemetry->snapshot(0).injected);
}
BENCHMARK(BM_RuntimeMotionSoak)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
