#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/dictation/speech_error.h"
#include "core/settings/dictation_quality.h"

struct whisper_context;

namespace brindlepot::app {

// A whisper.cpp context, freed by its last holder.
using SpeechContext = std::shared_ptr<whisper_context>;

// The model the recogniser keeps loaded.
struct LoadedModel {
  core::DictationQuality model = core::DictationQuality::Balanced;
  SpeechContext context;
};

// What loading needs of the speech library: the whisper.cpp one is the program's, tests count
// and time with a fake.
class SpeechModelLibrary {
 public:
  virtual ~SpeechModelLibrary() = default;
  virtual void load_backends_once() = 0;
  virtual std::expected<SpeechContext, SpeechError> open_context(const std::filesystem::path& model, bool use_gpu) = 0;
  // The second of two timed recognitions of a synthetic signal; none when a step failed.
  virtual std::optional<std::chrono::duration<double>> benchmark(const std::filesystem::path& model, bool use_gpu) = 0;
};

// Names the speech library's build and its GPU back-end; a choice measured by another build is
// measured again.
std::string_view speech_build_tag();
// "engine-<model file>-<build tag>.txt", beside the models.
std::string engine_choice_file_name(std::string_view model_file_basename);
// The remembered choice: the GPU only for exactly "gpu", white space around it allowed.
bool engine_choice_is_gpu(std::string_view content);
// The GPU must be more than 10 % faster; a failed run chooses the other engine, two the processor.
bool timings_choose_gpu(std::optional<std::chrono::duration<double>> gpu,
                        std::optional<std::chrono::duration<double>> cpu);

// Makes `model` the loaded one: finds its file in the configuration folder's models, chooses the
// engine (VELNOR_DICTATION_CPU, the remembered choice, or a timing run that is then remembered)
// and opens the context. The previous model is let go first, so two are never held at once;
// on failure nothing stays loaded.
std::expected<void, SpeechError> load_speech_model(std::optional<LoadedModel>& loaded, core::DictationQuality model,
                                                   const std::filesystem::path& config_folder,
                                                   SpeechModelLibrary& library);

}  // namespace brindlepot::app
