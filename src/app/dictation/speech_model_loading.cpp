/*
 * Loads one speech model at a time and decides whether it runs on the GPU or the processor.
 * Loading checks the model file, picks the engine and opens the context through the library it is
 * given. The pick comes from an environment override, a small choice file beside the models, or
 * two timed runs whose result is written to that file.
 */
#include "app/dictation/speech_model_loading.h"

#include <system_error>

#include "app/dictation/speech_engine.h"
#include "app/paths/config_folder.h"
#include "core/base/atomic_file.h"
#include "core/base/environment.h"
#include "core/base/log.h"
#include "core/base/path_display.h"
#include "core/base/read_whole_file.h"
#include "core/base/utf8.h"

namespace brindlepot::app {
namespace {

bool choose_engine(const std::filesystem::path& model_path, core::DictationQuality model,
                   const std::filesystem::path& config_folder, SpeechModelLibrary& library) {
  // Comes first, so the override neither reads nor changes the remembered choice.
  if (core::environment_path("VELNOR_DICTATION_CPU")) return false;
  const auto folder = models_dir(config_folder);
  std::optional<std::filesystem::path> choice_file;
  if (folder) {
    choice_file = *folder / engine_choice_file_name(model_file_basename(model));
    // Any readable, valid UTF-8 content settles the choice: text other than "gpu" means the
    // processor, without timing again. Only an unreadable or invalid file leads to the benchmarks.
    if (auto content = core::read_whole_file(*choice_file); content && core::is_valid_utf8(*content)) {
      return engine_choice_is_gpu(*content);
    }
  }

  const auto gpu = library.benchmark(model_path, true);
  const auto cpu = library.benchmark(model_path, false);
  const bool use_gpu = timings_choose_gpu(gpu, cpu);
  const std::string choice = use_gpu ? "gpu" : "cpu";
  constexpr std::string_view kTiming = "speech engine timing";
  if (gpu && cpu) {
    core::log::info(kTranscribeLogTarget, kTiming, {{"gpu", gpu->count()}, {"cpu", cpu->count()}, {"choice", choice}});
  } else if (gpu) {
    core::log::info(kTranscribeLogTarget, kTiming, {{"gpu", gpu->count()}, {"choice", choice}});
  } else if (cpu) {
    core::log::info(kTranscribeLogTarget, kTiming, {{"cpu", cpu->count()}, {"choice", choice}});
  } else {
    core::log::info(kTranscribeLogTarget, kTiming, {{"choice", choice}});
  }
  if (choice_file) {
    // Not remembered means timed again at the next load, nothing worse.
    (void)core::atomic_replace_file(*choice_file, use_gpu ? "gpu" : "cpu");
  }
  return use_gpu;
}

}  // namespace

std::string_view speech_build_tag() { return VELNOR_WHISPER_BUILD_TAG; }

std::string engine_choice_file_name(std::string_view model_file_basename) {
  // The build tag is part of the name, so another build looks for a different file and doesn't
  // find the old choice.
  return "engine-" + std::string(model_file_basename) + "-" + std::string(speech_build_tag()) + ".txt";
}

bool engine_choice_is_gpu(std::string_view content) { return core::trim_white_space(content) == "gpu"; }

bool timings_choose_gpu(std::optional<std::chrono::duration<double>> gpu,
                        std::optional<std::chrono::duration<double>> cpu) {
  // Also covers two failed runs, so the next test can take a missing processor time as a win for
  // the GPU.
  if (!gpu) return false;
  if (!cpu) return true;
  // With 2.0 s on the processor the limit is 1.8 s: a GPU time of 1.7 s wins, 1.9 s or exactly the
  // limit doesn't.
  return 0.9 * cpu->count() > gpu->count();
}

std::expected<void, SpeechError> load_speech_model(std::optional<LoadedModel>& loaded, core::DictationQuality model,
                                                   const std::filesystem::path& config_folder,
                                                   SpeechModelLibrary& library) {
  library.load_backends_once();
  // A repeated request ends here without looking at the file or the engine choice again.
  if (loaded && loaded->model == model) return {};
  // Must precede choose_engine as well as open_context, since the benchmarks also work on the
  // model file.
  loaded.reset();

  const auto path = model_file_name(config_folder, model);
  if (!path) return std::unexpected(SpeechError(SpeechError::Kind::ModelPath, path.error().message()));
  std::error_code error;
  const auto status = std::filesystem::status(*path, error);
  // A status that can't be read is reported like a missing file.
  if (error || !std::filesystem::exists(status)) {
    return std::unexpected(SpeechError(SpeechError::Kind::ModelNotDownloaded));
  }
  if (!core::path_text(*path)) return std::unexpected(SpeechError(SpeechError::Kind::ModelPathNotText));

  const bool use_gpu = choose_engine(*path, model, config_folder, library);
  auto context = library.open_context(*path, use_gpu);
  if (!context) return std::unexpected(context.error());
  // Set only once the context is open, so every earlier error return leaves `loaded` empty.
  loaded = LoadedModel{model, std::move(*context)};
  return {};
}

}  // namespace brindlepot::app
