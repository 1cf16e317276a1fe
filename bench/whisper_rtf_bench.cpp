// Real-time factor of the speech recogniser's transcription pass: the weightless tiny-shaped
// model (its shape sets the work, not its weights) on 2 threads over 3 s of espeak-ng speech.
// Its inputs are the recogniser tests' fixture: run `ctest --test-dir build -R whisper_` first.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/dictation/resample.h"
#include "app/dictation/speech_recognizer.h"
#include "app/dictation/whisper_speech_engine.h"
#include "app/paths/config_folder.h"
#include "core/base/clock.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/wav_file.h"

namespace {

using namespace brindlepot;

void BM_WeightlessTinyRealTimeFactor(benchmark::State& state) {
  const std::filesystem::path fixture = VELNOR_SPEECH_FIXTURE_DIR;
  const auto audio = test::read_wav_mono16(fixture / "speech-22050.wav");
  if (!audio || !std::filesystem::exists(fixture / "weightless-tiny.bin")) {
    state.SkipWithError("no fixture: run `ctest --test-dir build -R whisper_` first");
    return;
  }
  test::ScopedEnv cpu{"VELNOR_DICTATION_CPU", "1"};
  test::TempDir folder;
  std::filesystem::copy_file(fixture / "weightless-tiny.bin",
                             *app::model_file_name(folder.path(), core::DictationQuality::Balanced));
  app::WhisperSpeechEngine engine(folder.path(), std::make_unique<app::WhisperModelLibrary>(core::system_clock()));
  if (!engine.load(core::DictationQuality::Balanced)) {
    state.SkipWithError("the weightless model did not load");
    return;
  }
  std::vector<float> samples = app::resample_to(audio->samples, audio->sample_rate, 16'000);
  const double seconds_of_audio = static_cast<double>(samples.size()) / 16'000.0;
  const app::DecodeOptions options{2, app::speech_audio_ctx(samples.size()), nullptr};
  double busy = 0.0;
  for (auto _ : state) {
    auto pass = engine.begin_pass();
    const auto started = std::chrono::steady_clock::now();
    auto segments = (*pass)->transcribe(samples, options, "en", nullptr);
    busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    benchmark::DoNotOptimize(segments);
  }
  state.counters["rtf"] = busy / static_cast<double>(state.iterations()) / seconds_of_audio;
}
BENCHMARK(BM_WeightlessTinyRealTimeFactor)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
