#include "app/dictation/whisper_speech_engine.h"

#include <cmath>
#include <mutex>
#include <numbers>
#include <string>

#include <ggml-backend.h>
#include <whisper.h>

#include "app/dictation/processor_features.h"
#include "app/dictation/speech_recognizer.h"
#include "core/base/log.h"
#include "core/base/path_display.h"
#include "core/base/utf8.h"

namespace brindlepot::app {
namespace {

constexpr std::string_view kWhisperLogTarget = "brindlepot_app::dictation::whisper";

void forward_whisper_log(ggml_log_level, const char* text, void*) {
  if (text == nullptr) return;
  std::string_view line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Progress dots and continuations arrive as pieces; an empty piece says nothing.
  if (line.empty() || !core::log::enabled(core::log::Level::Debug)) return;
  core::log::debug(kWhisperLogTarget, core::utf8_lossy(line));
}

// The abort callback of previews: a final request raises the flag to stop the running preview.
bool recognition_aborted(void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load(); }

struct StateFree {
  void operator()(whisper_state* state) const { whisper_free_state(state); }
};
using StateHandle = std::unique_ptr<whisper_state, StateFree>;

whisper_full_params greedy_params(const DecodeOptions& options) {
  whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.greedy.best_of = 1;
  params.n_threads = options.threads;
  params.print_special = false;
  params.print_progress = false;
  params.print_realtime = false;
  params.print_timestamps = false;
  params.audio_ctx = options.audio_ctx;
  if (options.abort != nullptr) {
    // A const flag only read by the library; its callback takes a plain pointer.
    params.abort_callback = recognition_aborted;
    params.abort_callback_user_data = const_cast<std::atomic<bool>*>(options.abort);
  }
  return params;
}

class WhisperPass final : public SpeechPass {
 public:
  WhisperPass(SpeechContext context, StateHandle state) : context_(std::move(context)), state_(std::move(state)) {}

  std::expected<std::string, SpeechError> detect_language(std::span<const float> samples,
                                                           const DecodeOptions& options) override {
    whisper_full_params params = greedy_params(options);
    params.language = nullptr;
    params.detect_language = true;
    const int result = whisper_full_with_state(context_.get(), state_.get(), params, samples.data(),
                                               static_cast<int>(samples.size()));
    if (result != 0) return std::unexpected(SpeechError(SpeechError::Kind::Detection, whisper_result_text(result)));
    const char* code = whisper_lang_str(whisper_full_lang_id_from_state(state_.get()));
    return std::string(code != nullptr ? code : "");
  }

  std::expected<std::array<float, kDictationLanguages.size()>, SpeechError> language_probabilities(
      int threads) override {
    std::vector<float> all(static_cast<std::size_t>(whisper_lang_max_id()) + 1, 0.0f);
    const int result = whisper_lang_auto_detect_with_state(context_.get(), state_.get(), 0, threads, all.data());
    if (result < 0) return std::unexpected(SpeechError(SpeechError::Kind::Detection, whisper_result_text(result)));
    std::array<float, kDictationLanguages.size()> eight{};
    for (std::size_t i = 0; i < eight.size(); ++i) {
      const std::string code(kDictationLanguages[i].code);
      const int id = whisper_lang_id(code.c_str());
      eight[i] = id >= 0 && static_cast<std::size_t>(id) < all.size() ? all[static_cast<std::size_t>(id)] : 0.0f;
    }
    return eight;
  }

  std::expected<std::vector<std::string>, SpeechError> transcribe(std::span<const float> samples,
                                                                  const DecodeOptions& options,
                                                                  std::string_view language,
                                                                  const char* initial_prompt) override {
    const std::string code(language);
    whisper_full_params params = greedy_params(options);
    params.no_context = true;
    params.suppress_blank = true;
    params.suppress_nst = true;
    params.language = code.c_str();
    params.initial_prompt = initial_prompt;
    const int result = whisper_full_with_state(context_.get(), state_.get(), params, samples.data(),
                                               static_cast<int>(samples.size()));
    if (result != 0) return std::unexpected(SpeechError(SpeechError::Kind::Recognition, whisper_result_text(result)));
    std::vector<std::string> segments;
    const int count = whisper_full_n_segments_from_state(state_.get());
    for (int i = 0; i < count; ++i) {
      (void)whisper_full_n_tokens_from_state(state_.get(), i);
      const char* text = whisper_full_get_segment_text_from_state(state_.get(), i);
      if (text == nullptr) continue;
      segments.push_back(core::utf8_lossy(std::string_view(text)));
    }
    return segments;
  }

 private:
  SpeechContext context_;  // outlives the state made from it
  StateHandle state_;
};

}  // namespace

void load_ggml_backends_once() {
  static std::once_flag once;
  std::call_once(once, [] {
    whisper_log_set(forward_whisper_log, nullptr);
    // The back-ends are linked in and register themselves with the registry. Searching for more
    // (ggml_backend_load_all) would load any ggml-*.dll found in the working folder, the
    // program's folder or GGML_BACKEND_PATH into an elevated process.
    (void)ggml_backend_reg_count();
  });
}

std::expected<SpeechContext, SpeechError> open_whisper_context(const std::filesystem::path& model, bool use_gpu) {
  // The library's CPU code uses the instruction sets it was built for without asking.
  if (const auto missing = missing_speech_features(this_processor_features()); !missing.empty()) {
    return std::unexpected(SpeechError(SpeechError::Kind::Processor, feature_list_text(missing)));
  }
  load_ggml_backends_once();
  const auto path = core::path_text(model);
  if (!path) return std::unexpected(SpeechError(SpeechError::Kind::ModelPathNotText));
  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = use_gpu;
  params.flash_attn = false;
  params.gpu_device = 0;
  params.dtw_token_timestamps = false;
  params.dtw_mem_size = std::size_t{128} * 1024 * 1024;
  whisper_context* context = whisper_init_from_file_with_params_no_state(path->c_str(), params);
  if (context == nullptr) {
    return std::unexpected(SpeechError(SpeechError::Kind::ModelLoad,
                                       "whisper.cpp could not read " + core::path_display(model) +
                                           " as a speech model"));
  }
  return SpeechContext(context, whisper_free);
}

std::vector<float> engine_timing_signal() {
  constexpr std::size_t kSamples = 48'000;
  constexpr float kRate = 16'000.0f;
  constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
  std::vector<float> signal(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) {
    const float t = static_cast<float>(i) / kRate;
    signal[i] = 0.2f * std::sin(kTwoPi * 220.0f * t) * std::abs(std::sin(3.0f * t));
  }
  return signal;
}

std::optional<std::chrono::duration<double>> benchmark_speech_engine(const std::filesystem::path& model, bool use_gpu,
                                                                     const core::Clock& clock) {
  // whisper.cpp quietly runs a GPU context on the processor when there is no GPU device; timing
  // that would compare the processor with itself.
  if (use_gpu && ggml_backend_dev_by_type(GGML_BACKEND_DEVICE_TYPE_GPU) == nullptr) return std::nullopt;
  auto context = open_whisper_context(model, use_gpu);
  if (!context) return std::nullopt;
  const std::vector<float> signal = engine_timing_signal();
  StateHandle state(whisper_init_state(context->get()));
  if (!state) return std::nullopt;
  std::optional<std::chrono::duration<double>> elapsed;
  for (int run = 0; run < 2; ++run) {
    whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
    params.greedy.best_of = 1;
    params.language = "en";
    params.n_threads = recognition_threads();
    params.audio_ctx = 768;
    params.max_tokens = 8;
    params.print_special = false;
    params.print_progress = false;
    params.print_realtime = false;
    params.print_timestamps = false;
    const core::Instant started = clock.now();
    if (whisper_full_with_state(context->get(), state.get(), params, signal.data(),
                                static_cast<int>(signal.size())) != 0) {
      return std::nullopt;
    }
    elapsed = clock.now() - started;
  }
  return elapsed;
}

WhisperSpeechEngine::WhisperSpeechEngine(std::filesystem::path config_folder,
                                         std::unique_ptr<SpeechModelLibrary> library)
    : config_folder_(std::move(config_folder)), library_(std::move(library)) {}

std::expected<void, SpeechError> WhisperSpeechEngine::load(core::DictationQuality model) {
  return load_speech_model(loaded_, model, config_folder_, *library_);
}

std::expected<std::unique_ptr<SpeechPass>, SpeechError> WhisperSpeechEngine::begin_pass() {
  if (!loaded_) return std::unexpected(SpeechError(SpeechError::Kind::NoState, "no speech model is loaded"));
  StateHandle state(whisper_init_state(loaded_->context.get()));
  if (!state) {
    return std::unexpected(SpeechError(SpeechError::Kind::NoState, "whisper.cpp could not make a recognition state"));
  }
  return std::make_unique<WhisperPass>(loaded_->context, std::move(state));
}

}  // namespace brindlepot::app
