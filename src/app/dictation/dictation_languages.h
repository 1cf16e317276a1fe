#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace brindlepot::app {

struct DictationLanguage {
  std::string_view code;  // whisper.cpp's and the wire's
  std::string_view name;  // in English, for the settings window
};

// The languages dictation offers, in their fixed order (detection prefers the later of equals).
inline constexpr std::array<DictationLanguage, 8> kDictationLanguages{{
    {"en", "English"},
    {"zh", "Mandarin Chinese"},
    {"hi", "Hindi"},
    {"es", "Spanish"},
    {"fr", "French"},
    {"ar", "Arabic"},
    {"de", "German"},
    {"ja", "Japanese"},
}};

// Its place in kDictationLanguages, none for other codes.
constexpr std::optional<std::size_t> dictation_language_index(std::string_view code) {
  for (std::size_t i = 0; i < kDictationLanguages.size(); ++i) {
    if (kDictationLanguages[i].code == code) return i;
  }
  return std::nullopt;
}

}  // namespace brindlepot::app
