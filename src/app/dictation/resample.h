#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace brindlepot::app {

// Mono samples at `from` Hz brought to `to` Hz: when shrinking, a trailing moving average over
// the rate ratio (rounded) keeps the worst aliasing out, then linear interpolation picks the
// output points. Either rate 0 or no input gives nothing; equal rates give a copy. The ratio and
// positions are 64-bit, the samples' own arithmetic 32-bit, so both copies of the program hear
// the same recording.
std::vector<float> resample_to(std::span<const float> samples, std::uint32_t from, std::uint32_t to);

}  // namespace brindlepot::app
