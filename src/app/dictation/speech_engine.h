#pragma once

#include <array>
#include <atomic>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/dictation/dictation_languages.h"
#include "app/dictation/speech_error.h"
#include "core/settings/dictation_quality.h"

namespace brindlepot::app {

inline constexpr std::string_view kTranscribeLogTarget = "brindlepot_app::dictation::transcribe";

// What every pass over the audio shares.
struct DecodeOptions {
  int threads = 4;
  int audio_ctx = 1500;  // encoder context in 20 ms units
  // Read while the pass runs; stopping is asked for by setting it. None for final recognitions.
  const std::atomic<bool>* abort = nullptr;
};

// One recognition over one loaded model: whisper.cpp's state, made per request and freed with
// the pass.
class SpeechPass {
 public:
  virtual ~SpeechPass() = default;
  // The detection pass; gives the code of the detected language (any of the library's).
  virtual std::expected<std::string, SpeechError> detect_language(std::span<const float> samples,
                                                                   const DecodeOptions& options) = 0;
  // After detection: the probability of each of the eight languages, in their fixed order.
  virtual std::expected<std::array<float, kDictationLanguages.size()>, SpeechError> language_probabilities(
      int threads) = 0;
  // The transcription pass; gives the segments' texts as valid UTF-8, untrimmed.
  virtual std::expected<std::vector<std::string>, SpeechError> transcribe(std::span<const float> samples,
                                                                          const DecodeOptions& options,
                                                                          std::string_view language,
                                                                          const char* initial_prompt) = 0;
};

// The recogniser's speech library: it keeps one model loaded and opens passes over it. The
// whisper.cpp engine is the real one; tests give the queue and the recognition steps a fake.
class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  // Makes `model` the loaded one (at once when it already is).
  virtual std::expected<void, SpeechError> load(core::DictationQuality model) = 0;
  // A pass over the loaded model; load first.
  virtual std::expected<std::unique_ptr<SpeechPass>, SpeechError> begin_pass() = 0;
};

}  // namespace brindlepot::app
