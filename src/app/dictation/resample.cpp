/*
 * Changes the sample rate of a whole recording at once, smoothing it first when the rate goes down
 * and then interpolating between neighbouring samples.
 */
#include "app/dictation/resample.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brindlepot::app {
namespace {

// A running sum keeps the cost independent of the window. The first outputs divide by the samples
// seen so far: with window 3 they are x0, then (x0 + x1) / 2.
std::vector<float> trailing_average(std::span<const float> x, std::size_t window) {
  std::vector<float> y(x.size());
  float sum = 0.0F;
  for (std::size_t i = 0; i < x.size(); ++i) {
    sum += x[i];
    if (i >= window) sum -= x[i - window];
    y[i] = sum / static_cast<float>(std::min(window, i + 1));
  }
  return y;
}

// Converting a double outside the integer's range is undefined, so it is clamped first; the
// negated test also turns NaN into 0.
std::uint64_t saturating_count(double value) {
  constexpr double kLimit = 18446744073709551616.0;  // 2^64
  if (!(value > 0.0)) return 0;
  if (value >= kLimit) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(value);
}

}  // namespace

std::vector<float> resample_to(std::span<const float> samples, std::uint32_t from, std::uint32_t to) {
  const std::size_t n = samples.size();
  if (from == 0 || to == 0 || n == 0) return {};
  if (from == to) return {samples.begin(), samples.end()};

  const double ratio = static_cast<double>(from) / static_cast<double>(to);
  std::vector<float> averaged;
  std::span<const float> y = samples;
  if (ratio > 1.0) {
    const auto window = static_cast<std::size_t>(std::max(std::round(ratio), 1.0));
    averaged = trailing_average(samples, window);
    y = averaged;
  }

  const std::uint64_t length = saturating_count(std::floor(static_cast<double>(n) / ratio));
  std::vector<float> out;
  out.reserve(static_cast<std::size_t>(length));
  const std::uint64_t last = n - 1;
  for (std::uint64_t i = 0; i < length; ++i) {
    const double e = static_cast<double>(i) * ratio;
    const auto g = saturating_count(std::floor(e));
    // Both neighbours are clamped to the last sample, so the end of the buffer is not overrun.
    // From 44100 to 16000 Hz the ratio is 2.75625, and output 1 lies 0.75625 of the way from y[2]
    // to y[3].
    const auto a = static_cast<std::size_t>(std::min(g, last));
    const auto b = static_cast<std::size_t>(std::min(g + 1, last));
    const auto f = static_cast<float>(e - static_cast<double>(g));
    out.push_back((y[b] - y[a]) * f + y[a]);
  }
  return out;
}

}  // namespace brindlepot::app
