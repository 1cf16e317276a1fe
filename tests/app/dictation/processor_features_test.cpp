#include "app/dictation/processor_features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace brindlepot::app {
namespace {

using Names = std::vector<std::string_view>;

// What the build's speech library is compiled for: ggml's CPU options, given to this test as to
// the library (natively the AVX2 family; cross-compiled, ggml leaves each one off). A processor
// lacking any it was built for would die with an illegal instruction in its first recognition.
const Names kBuiltFor = [] {
  Names names;
  for (const auto& [name, built] : {std::pair{"SSE4.2", VELNOR_WHISPER_NEEDS_SSE42}, {"AVX", VELNOR_WHISPER_NEEDS_AVX},
                                    {"AVX2", VELNOR_WHISPER_NEEDS_AVX2}, {"BMI2", VELNOR_WHISPER_NEEDS_BMI2},
                                    {"F16C", VELNOR_WHISPER_NEEDS_F16C}, {"FMA", VELNOR_WHISPER_NEEDS_FMA}}) {
    if (built != 0) names.emplace_back(name);
  }
  return names;
}();

// The names of `names` the library was built for, in their order.
Names built_for(const Names& names) {
  Names kept;
  for (std::string_view name : names) {
    if (std::find(kBuiltFor.begin(), kBuiltFor.end(), name) != kBuiltFor.end()) kept.push_back(name);
  }
  return kept;
}

TEST(ProcessorFeatures, TheSpeechLibraryNeedsWhatItWasBuiltFor) {
  const ProcessorFeatures none{};
  EXPECT_EQ(missing_speech_features(none), kBuiltFor);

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
    EXPECT_EQ(missing, built_for(c.missing));
    if (missing == c.missing && !missing.empty()) {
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
