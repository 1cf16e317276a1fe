/*
 * Finds out which instruction sets this processor and its operating system offer, compares them
 * with those the speech library was built to need, and words the refusal. The flags are read once
 * and kept for the life of the process. The comparison takes its flags as a parameter and walks a
 * build-time table, so it can be tried with combinations this machine does not have.
 */
#include "app/dictation/processor_features.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace brindlepot::app {
namespace {

#if defined(__x86_64__) || defined(__i386__)
ProcessorFeatures read_processor_features() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  ProcessorFeatures features;
  // Without CPUID leaf 1 every flag stays false, so each instruction set the build needs counts as
  // missing.
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return features;
  features.sse42 = (ecx & bit_SSE4_2) != 0;
  const bool osxsave = (ecx & bit_OSXSAVE) != 0;
  // The system must save the SSE and AVX halves of the registers (XCR0 bits 1 and 2), or the
  // first AVX instruction faults.
  bool wide_registers_saved = false;
  // XGETBV is an illegal instruction while OSXSAVE is clear, so that bit is tested first.
  if (osxsave) {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    wide_registers_saved = (low & 0x6) == 0x6;
  }
  features.avx = wide_registers_saved && (ecx & bit_AVX) != 0;
  features.fma = features.avx && (ecx & bit_FMA) != 0;
  features.f16c = features.avx && (ecx & bit_F16C) != 0;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) {
    features.avx2 = features.avx && (ebx & bit_AVX2) != 0;
    // BMI2 works on general-purpose registers, so it does not depend on the wide registers being
    // saved.
    features.bmi2 = (ebx & bit_BMI2) != 0;
  }
  return features;
}
#else
// Other processors get the library's portable code only.
ProcessorFeatures read_processor_features() {
  return ProcessorFeatures{true, true, true, true, true, true};
}
#endif

// One row ties the name shown to the user to its build flag and, through a member pointer, to the
// field that answers it.
struct Needed {
  std::string_view name;
  bool needed;
  bool ProcessorFeatures::*offered;
};

constexpr std::array<Needed, 6> kNeeded{{
    {"SSE4.2", VELNOR_WHISPER_NEEDS_SSE42 != 0, &ProcessorFeatures::sse42},
    {"AVX", VELNOR_WHISPER_NEEDS_AVX != 0, &ProcessorFeatures::avx},
    {"AVX2", VELNOR_WHISPER_NEEDS_AVX2 != 0, &ProcessorFeatures::avx2},
    {"BMI2", VELNOR_WHISPER_NEEDS_BMI2 != 0, &ProcessorFeatures::bmi2},
    {"F16C", VELNOR_WHISPER_NEEDS_F16C != 0, &ProcessorFeatures::f16c},
    {"FMA", VELNOR_WHISPER_NEEDS_FMA != 0, &ProcessorFeatures::fma},
}};

}  // namespace

const ProcessorFeatures& this_processor_features() {
  static const ProcessorFeatures features = read_processor_features();
  return features;
}

std::vector<std::string_view> missing_speech_features(const ProcessorFeatures& offered) {
  std::vector<std::string_view> missing;
  for (const Needed& feature : kNeeded) {
    if (feature.needed && !(offered.*feature.offered)) missing.push_back(feature.name);
  }
  return missing;
}

std::string feature_list_text(const std::vector<std::string_view>& names) {
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Only the last name is joined with "and"; a single name stands alone.
    if (i > 0) list += i + 1 == names.size() ? " and " : ", ";
    list += names[i];
  }
  return list;
}

std::string speech_processor_failure(std::string_view computer_label, const std::vector<std::string_view>& missing) {
  return "The " + std::string(computer_label) + "’s processor can't run dictation — It lacks " +
         feature_list_text(missing);
}

}  // namespace brindlepot::app
