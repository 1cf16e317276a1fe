/*
 * Pins the numbers the resampler returns: averaging over a window when the rate falls,
 * interpolation between samples, a plain copy at equal rates, and nothing for empty input or a
 * zero rate.
 */
#include "app/dictation/resample.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace brindlepot::app {
namespace {

struct ResampleCase {
  const char* name;
  std::vector<float> input;
  std::uint32_t from;
  std::uint32_t to;
  std::vector<float> expected;
};

TEST(ResampleTo, KnownCases) {
  // From 48 to 16 kHz the step is 3, so the outputs stand at inputs 0 and 3. The first has only
  // the sample 1 to average; the second averages 2, 3 and 4 to 3. Two samples fill no step, so
  // they give no output.
  const std::vector<ResampleCase> cases{
      {"48 kHz averages each output over the three samples ending at it", {1, 2, 3, 4, 5, 6}, 48000, 16000, {1, 3}},
      {"8 kHz interpolates halfway and holds the last sample", {0, 1, 0, 1}, 8000, 16000, {0, 0.5F, 1, 0.5F, 0, 0.5F, 1, 1}},
      {"equal rates copy", {0.25F, -1, 7}, 16000, 16000, {0.25F, -1, 7}},
      {"empty input", {}, 48000, 16000, {}},
      {"source rate 0", {1, 2}, 0, 16000, {}},
      {"target rate 0", {1, 2}, 48000, 0, {}},
      {"fewer samples than one output step", {1, 2}, 48000, 16000, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(resample_to(c.input, c.from, c.to), c.expected) << c.name;
  }
}

// 44.1 kHz: ratio 2.75625 rounds to a window of 3 (the average trails the ramp by one sample;
// a window of 2 would trail it by half) and output points fall between samples.
TEST(ResampleTo, At44100AveragesOverThreeAndInterpolates) {
  std::vector<float> ramp(12);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i);
  const auto out = resample_to(ramp, 44100, 16000);
  ASSERT_EQ(out.size(), 4U);  // floor(12 / 2.75625)
  // Output 1 stands at 2.75625. The averaged ramp is 1 at index 2 and 2 at index 3, so
  // interpolation gives 1.75625.
  const std::vector<float> expected{0.0F, 1.75625F, 4.5125F, 7.26875F};
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_NEAR(out[i], expected[i], 1e-5) << i;
}

TEST(ResampleTo, OneMinuteAt48kHzGivesOneMinuteAt16kHz) {
  const std::vector<float> minute(48000 * 60, 0.5F);
  const auto out = resample_to(minute, 48000, 16000);
  ASSERT_EQ(out.size(), 16000U * 60U);
  EXPECT_FLOAT_EQ(out.front(), 0.5F);
  EXPECT_FLOAT_EQ(out.back(), 0.5F);
}

}  // namespace
}  // namespace brindlepot::app
