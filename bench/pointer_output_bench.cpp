// Drives the real pointer-output thread with synthetic peer motion and measures the pace of the
// moves it injects: the interval between consecutive moves (target 8.333 ms, p95 jitter under
// 1 ms on Linux) and the largest single step. Each run takes a few real seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "app/pointer_output/motion_injector.h"
#include "core/control/telemetry.h"
#include "core/base/unix_time.h"
#include "platform/input_injector.h"

namespace {

using namespace std::chrono_literals;
using brindlepot::app::MotionInjector;
using brindlepot::core::msg::MouseMotion;
using brindlepot::platform::PlatformResult;
using Clock = std::chrono::steady_clock;

constexpr auto kRunTime = 3s;
constexpr auto kWarmUp = 250ms;
constexpr double kTickMs = 8.333;

// Notes when and where every absolute move lands; everything else succeeds at once.
class TimingInjector final : public brindlepot::platform::InputInjector {
 public:
  struct Move {
    Clock::time_point at;
    double x;
    double y;
  };

  TimingInjector() { moves_.reserve(8192); }

  PlatformResult<> perform_system_action(brindlepot::core::KeyboardAction) override { return {}; }
  PlatformResult<> type_text(std::string_view) override { return {}; }
  bool input_desktop_available() override { return true; }
  PlatformResult<> move_pointer_by(double, double) override { return {}; }
  PlatformResult<> move_pointer_to(double x, double y) override {
    if (moves_.size() < moves_.capacity()) moves_.push_back({Clock::now(), x, y});
    return {};
  }
  PlatformResult<> mouse_button(brindlepot::core::MouseButton, bool) override { return {}; }
  PlatformResult<> scroll(double, double) override { return {}; }
  PlatformResult<> key(brindlepot::core::KeyCode, bool) override { return {}; }
  PlatformResult<brindlepot::platform::ScreenPoint> cursor_position() override {
    return brindlepot::platform::ScreenPoint{};
  }
  PlatformResult<brindlepot::platform::DisplayMetrics> display_metrics() override {
    return brindlepot::platform::DisplayMetrics{1920.0, 1080.0, 1.0};
  }

  // Read only after the thread has been joined.
  const std::vector<Move>& moves() const { return moves_; }

 private:
  std::vector<Move> moves_;
};

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// The peer's hand draws circles of 300 px at half a turn per second (about 940 px/s) and samples
// it at `rate` Hz. Each sample reaches this computer after 0–2 ms of network delay, one in fifty
// after another 10 ms (a Wi-Fi stall); a late sample holds back the ones behind it, as on a stream.
void BM_PointerOutputPacing(benchmark::State& state) {
  const auto rate = static_cast<double>(state.range(0));
  for (auto _ : state) {
    auto injector = std::make_shared<TimingInjector>();
    auto started = MotionInjector::start(injector, std::make_shared<brindlepot::core::Telemetry>());
    if (!started) {
      state.SkipWithError(started.error().full_message().c_str());
      return;
    }
    MotionInjector handle = std::move(*started);
    handle.reset(960.0, 540.0, {1920.0, 1080.0, 1.0}, 1.0, true);

    std::mt19937_64 random(static_cast<std::uint64_t>(rate));
    std::uniform_real_distribution<double> delay_ms(0.0, 2.0);
    std::bernoulli_distribution stall(0.02);
    const Clock::time_point begin = Clock::now();
    const std::uint64_t begin_unix_us = brindlepot::core::unix_time_us(brindlepot::core::system_clock());
    const auto period = std::chrono::duration<double>(1.0 / rate);
    Clock::time_point arrival = begin;
    for (std::uint64_t i = 1;; ++i) {
      const auto captured = std::chrono::duration_cast<Clock::duration>(period * static_cast<double>(i));
      if (captured > kRunTime) break;
      const auto delay = std::chrono::duration<double, std::milli>(delay_ms(random) + (stall(random) ? 10.0 : 0.0));
      arrival = std::max(arrival, begin + captured + std::chrono::duration_cast<Clock::duration>(delay));
      std::this_thread::sleep_until(arrival);

      const double seconds = std::chrono::duration<double>(captured).count();
      const double angle = seconds * std::numbers::pi;
      const auto captured_us =
          static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(captured).count());
      handle.submit(
          MouseMotion{1, i, begin_unix_us + captured_us, 0, 300.0 * std::cos(angle) - 300.0, 300.0 * std::sin(angle)});
      while (handle.try_next_event()) {
      }
    }
    const auto stats = handle.playout_stats();
    handle.shutdown();

    std::vector<double> intervals;
    std::vector<double> jitter;
    double largest_step = 0.0;
    const auto& moves = injector->moves();
    for (std::size_t k = 1; k < moves.size(); ++k) {
      if (moves[k - 1].at - begin < kWarmUp) continue;
      const double ms = std::chrono::duration<double, std::milli>(moves[k].at - moves[k - 1].at).count();
      intervals.push_back(ms);
      jitter.push_back(std::abs(ms - kTickMs));
      largest_step = std::max(largest_step, std::hypot(moves[k].x - moves[k - 1].x, moves[k].y - moves[k - 1].y));
    }
    state.counters["moves"] = static_cast<double>(moves.size());
    state.counters["interval_p50_ms"] = percentile(intervals, 0.50);
    state.counters["interval_p95_ms"] = percentile(intervals, 0.95);
    state.counters["interval_max_ms"] = percentile(intervals, 1.0);
    state.counters["jitter_p95_ms"] = percentile(jitter, 0.95);
    state.counters["largest_step_px"] = largest_step;
    state.counters["desired_delay_ms"] = stats.desired_delay_ms;
    state.counters["underruns"] = static_cast<double>(stats.underruns);
    state.counters["resyncs"] = static_cast<double>(stats.resyncs);
  }
}
BENCHMARK(BM_PointerOutputPacing)->Arg(125)->Arg(500)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
