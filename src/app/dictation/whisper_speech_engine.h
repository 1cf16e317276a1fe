#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "app/dictation/speech_engine.h"
#include "app/dictation/speech_model_loading.h"
#include "core/base/clock.h"

namespace brindlepot::app {

// Prepares whisper.cpp once per process: its and ggml's log lines go to the logging facade at
// debug level, and the compute back-ends (linked into the program) are registered.
void load_ggml_backends_once();

// The model's context with the given engine; "could not load the speech model: …" otherwise.
std::expected<SpeechContext, SpeechError> open_whisper_context(const std::filesystem::path& model, bool use_gpu);

// The 3 s test signal of the engine timing: a 220 Hz tone swelling and fading about once a second.
std::vector<float> engine_timing_signal();

// The time of the second of two short recognitions of the test signal (the first warms caches);
// none when any step failed.
std::optional<std::chrono::duration<double>> benchmark_speech_engine(const std::filesystem::path& model, bool use_gpu,
                                                                     const core::Clock& clock);

// Loading through whisper.cpp.
class WhisperModelLibrary final : public SpeechModelLibrary {
 public:
  explicit WhisperModelLibrary(const core::Clock& clock) : clock_(clock) {}
  void load_backends_once() override { load_ggml_backends_once(); }
  std::expected<SpeechContext, SpeechError> open_context(const std::filesystem::path& model, bool use_gpu) override {
    return open_whisper_context(model, use_gpu);
  }
  std::optional<std::chrono::duration<double>> benchmark(const std::filesystem::path& model, bool use_gpu) override {
    return benchmark_speech_engine(model, use_gpu, clock_);
  }

 private:
  const core::Clock& clock_;
};

// The program's speech engine: whisper.cpp over the models in the configuration folder.
class WhisperSpeechEngine final : public SpeechEngine {
 public:
  WhisperSpeechEngine(std::filesystem::path config_folder, std::unique_ptr<SpeechModelLibrary> library);

  std::expected<void, SpeechError> load(core::DictationQuality model) override;
  std::expected<std::unique_ptr<SpeechPass>, SpeechError> begin_pass() override;

 private:
  std::filesystem::path config_folder_;
  std::unique_ptr<SpeechModelLibrary> library_;
  std::optional<LoadedModel> loaded_;
};

}  // namespace brindlepot::app
