#include "app/dictation/processor_features.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace brindlepot::app {
namespace {

using Names = std::vector<std::string_view>;

// The build's speech library is compiled for these (ggml's CPU options with GGML_NATIVE off);
// a processor lacking any of them would die with an illegal instruction in its first recognition.
TEST(ProcessorFeatures, TheSpeechLibraryNeedsWhatItWasBuiltFor) {
  const ProcessorFeatures none{};
  EXPECT_EQ(missing_speech_features(none), (Names{"SSE4.2", "AVX", "AVX2", "BMI2", "F16C", "FMA"}));

  const struct {
    std::string name;
    ProcessorFeatures offered;
    Names missing;
    std::string failure;
  } cases[] = {
      {"everything", {true, true, true, true, true, true}, {}, ""},
      {"an AVX processor of 2011",
       {true, true, false, false, false, false},
       {"AVX2", "BMI2", "F16C", "FMA"},
       "The PC’s processor can't run dictation — It lacks AVX2, BMI2, F16C and FMA"},
      {"no AVX2 and FMA",
       {true, true, false, true, true, false},
       {"AVX2", "FMA"},
       "The PC’s processor can't run dictation — It lacks AVX2 and FMA"},
      {"no FMA",
       {true, true, true, true, true, false},
       {"FMA"},
       "The PC’s processor can't run dictation — It lacks FMA"},
      // A system that does not save the wide registers offers none of the AVX family.
      {"AVX off in the system",
       {true, false, false, true, false, false},
       {"AVX", "AVX2", "F16C", "FMA"},
       "The PC’s processor can't run dictation — It lacks AVX, AVX2, F16C and FMA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Names missing = missing_speech_features(c.offered);
    EXPECT_EQ(missing, c.missing);
    if (!missing.empty()) {
      EXPECT_EQ(speech_processor_failure("PC", missing), c.failure);
    }
  }
}

// The machine running the tests is one the program supports.
TEST(ProcessorFeatures, ThisMachineCanRunTheSpeechLibrary) {
  EXPECT_EQ(missing_speech_features(this_processor_features()), Names{});
}

}  // namespace
}  // namespace brindlepot::app
