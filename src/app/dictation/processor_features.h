#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brindlepot::app {

// The instruction sets the speech library's CPU code may use, as this processor and system
// offer them. The AVX family counts only when the system also saves the wide registers.
struct ProcessorFeatures {
  bool sse42 = false;
  bool avx = false;
  bool avx2 = false;
  bool bmi2 = false;
  bool f16c = false;
  bool fma = false;

  bool operator==(const ProcessorFeatures&) const = default;
};

// What this processor offers, read once with CPUID (and XGETBV for the system's part).
const ProcessorFeatures& this_processor_features();

// The names ("AVX2", "FMA", …) of the instruction sets the speech library was built for that
// `offered` lacks, in a fixed order; empty when it can run.
std::vector<std::string_view> missing_speech_features(const ProcessorFeatures& offered);

// "AVX2", "AVX2 and FMA", "AVX, AVX2 and FMA".
std::string feature_list_text(const std::vector<std::string_view>& names);

// The dictation failure for a processor that lacks `missing` (not empty), in the HUD's
// "title — body" form: "The PC’s processor can't run dictation — It lacks AVX2 and FMA".
std::string speech_processor_failure(std::string_view computer_label, const std::vector<std::string_view>& missing);

}  // namespace brindlepot::app
