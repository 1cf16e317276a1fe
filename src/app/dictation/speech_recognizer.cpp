#include "app/dictation/speech_recognizer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <thread>
#include <utility>

#include "app/dictation/resample.h"
#include "core/base/log.h"
#include "core/base/utf8.h"

namespace brindlepot::app {
namespace {

constexpr std::uint32_t kSpeechRate = 16'000;
constexpr std::size_t kMinimumSamples = 5'600;
constexpr float kSilenceRms = 0.004f;

bool is_final(const RecognizerRequest& request) {
  const auto* transcribe = std::get_if<Transcribe>(&request);
  return !transcribe || !transcribe->preview;
}

// The next request to serve, taken out of `queue` (not empty).
RecognizerRequest take_next(std::deque<RecognizerRequest>& queue) {
  const auto first_final = std::ranges::find_if(queue, is_final);
  if (first_final != queue.end()) {
    RecognizerRequest next = std::move(*first_final);
    queue.erase(first_final);
    if (const auto* final_request = std::get_if<Transcribe>(&next)) {
      std::erase_if(queue, [&](const RecognizerRequest& waiting) {
        const auto* preview = std::get_if<Transcribe>(&waiting);
        return preview && preview->preview && preview->session == final_request->session;
      });
    }
    return next;
  }
  RecognizerRequest newest = std::move(queue.back());
  queue.clear();
  return newest;
}

// A key whose unsigned order is IEEE 754's total order of the float.
std::uint32_t total_order_key(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return (bits & 0x8000'0000u) != 0 ? ~bits : bits | 0x8000'0000u;
}

bool is_non_speech_mark(std::string_view text) {
  return (text.starts_with('[') && text.ends_with(']')) || (text.starts_with('(') && text.ends_with(')'));
}

std::size_t unicode_chars(std::string_view utf8) {
  return static_cast<std::size_t>(
      std::ranges::count_if(utf8, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

RecognizerLoop::RecognizerLoop(core::Receiver<RecognizerRequest> requests, core::Sender<RecognizerReply> replies,
                               std::shared_ptr<std::atomic<bool>> abort, std::unique_ptr<SpeechEngine> engine)
    : requests_(std::move(requests)),
      replies_(std::move(replies)),
      abort_(std::move(abort)),
      engine_(std::move(engine)) {}

bool RecognizerLoop::step() {
  if (queue_.empty()) {
    auto first = requests_.recv();
    if (!first) return false;
    queue_.push_back(std::move(*first));
  }
  while (auto waiting = requests_.try_recv()) queue_.push_back(std::move(*waiting));

  RecognizerRequest next = take_next(queue_);
  if (const auto* preload = std::get_if<Preload>(&next)) {
    if (auto loaded = engine_->load(preload->model); !loaded) {
      core::log::debug(kTranscribeLogTarget, "speech model preload skipped",
                       {{"error", loaded.error().message()}});
    }
    return true;
  }
  const auto& request = std::get<Transcribe>(next);
  if (request.preview) abort_->store(false);
  RecognitionOutcome outcome = recognize(*engine_, request, request.preview ? abort_.get() : nullptr);
  RecognizerReply reply{std::move(outcome.text), request.session, std::move(outcome.language), request.preview};
  return replies_.send(std::move(reply)).has_value();
}

void recognizer_loop(RecognizerLoop loop) {
  while (loop.step()) {
  }
}

SpeechRecognizer::SpeechRecognizer(core::Sender<RecognizerRequest> requests, core::Receiver<RecognizerReply> replies,
                                   std::shared_ptr<std::atomic<bool>> abort)
    : requests_(std::move(requests)), replies_(std::move(replies)), abort_(std::move(abort)) {}

SpeechRecognizer SpeechRecognizer::start(const core::ThreadSpawner& spawn, std::unique_ptr<SpeechEngine> engine) {
  auto [request_sender, request_receiver] = core::make_channel<RecognizerRequest>();
  auto [reply_sender, reply_receiver] = core::make_channel<RecognizerReply>();
  auto abort = std::make_shared<std::atomic<bool>>(false);
  auto thread = spawn("velnor-transcriber",
                      [loop = RecognizerLoop(std::move(request_receiver), std::move(reply_sender), abort,
                                             std::move(engine))]() mutable { recognizer_loop(std::move(loop)); });
  if (thread) {
    thread->detach();
  } else {
    core::log::error(kTranscribeLogTarget, "could not start the speech recognizer",
                     {{"error", thread.error().message()}});
  }
  return SpeechRecognizer(std::move(request_sender), std::move(reply_receiver), std::move(abort));
}

std::expected<void, SpeechError> SpeechRecognizer::submit(RecognizerRequest request) {
  if (is_final(request) && std::holds_alternative<Transcribe>(request)) abort_->store(true);
  if (!requests_.send(std::move(request))) return std::unexpected(SpeechError(SpeechError::Kind::NotRunning));
  return {};
}

void SpeechRecognizer::preload(core::DictationQuality model) { (void)requests_.send(Preload{model}); }

std::optional<RecognizerReply> SpeechRecognizer::try_reply() {
  auto reply = replies_.try_recv();
  if (!reply) return std::nullopt;
  return std::move(*reply);
}

int speech_audio_ctx(std::size_t samples) {
  const float own = std::ceil(static_cast<float>(samples) / static_cast<float>(kSpeechRate) * 50.0f);
  return std::clamp(static_cast<int>(own) + 256, 768, 1500);
}

int recognition_threads() {
  const unsigned logical = std::thread::hardware_concurrency();
  return logical == 0 ? 4 : static_cast<int>(std::min(logical, 8u));
}

std::size_t pick_language(std::span<const float, kDictationLanguages.size()> probabilities) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < probabilities.size(); ++i) {
    if (total_order_key(probabilities[i]) >= total_order_key(probabilities[best])) best = i;
  }
  return best;
}

const char* initial_prompt_for(std::string_view language) {
  if (language == "zh") return "以下是普通话的句子，使用简体中文。";
  if (language == "hi") return "यह वाक्य हिंदी में है।";
  if (language == "ja") return "以下は日本語の文章です。";
  return nullptr;
}

std::string join_speech_segments(std::span<const std::string> segments) {
  std::string joined;
  for (const std::string& segment : segments) {
    const std::string_view text = core::trim_white_space(segment);
    if (text.empty() || is_non_speech_mark(text)) continue;
    if (!joined.empty()) joined += ' ';
    joined += text;
  }
  return std::string(core::trim_white_space(joined));
}

RecognitionOutcome recognize(SpeechEngine& engine, const Transcribe& request, const std::atomic<bool>* abort) {
  auto fail = [](SpeechError::Kind kind, std::string detail = {}) {
    return RecognitionOutcome{std::unexpected(SpeechError(kind, std::move(detail))), std::nullopt};
  };

  std::vector<float> samples = request.sample_rate == kSpeechRate
                                   ? request.samples
                                   : resample_to(request.samples, request.sample_rate, kSpeechRate);
  if (samples.size() < kMinimumSamples) return fail(SpeechError::Kind::TooShort);
  float energy = 0.0f;
  for (const float x : samples) energy += x * x;
  if (std::sqrt(energy / static_cast<float>(samples.size())) < kSilenceRms) return fail(SpeechError::Kind::Silent);

  if (auto loaded = engine.load(request.model); !loaded) return {std::unexpected(loaded.error()), std::nullopt};
  const int threads = recognition_threads();
  auto pass = engine.begin_pass();
  if (!pass) return {std::unexpected(pass.error()), std::nullopt};

  if (samples.size() < kPaddedSamples) samples.resize(kPaddedSamples, 0.0f);
  const DecodeOptions options{threads, speech_audio_ctx(samples.size()), abort};

  std::string language;
  if (request.language) {
    language = *request.language;
  } else {
    auto detected = (*pass)->detect_language(samples, options);
    if (!detected) return {std::unexpected(detected.error()), std::nullopt};
    if (dictation_language_index(*detected)) {
      language = std::move(*detected);
    } else {
      auto probabilities = (*pass)->language_probabilities(threads);
      if (!probabilities) return {std::unexpected(probabilities.error()), std::nullopt};
      language = std::string(kDictationLanguages[pick_language(*probabilities)].code);
    }
  }

  auto segments = (*pass)->transcribe(samples, options, language, initial_prompt_for(language));
  if (!segments) return {std::unexpected(segments.error()), language};
  std::string text = join_speech_segments(*segments);
  if (text.empty()) return {std::unexpected(SpeechError(SpeechError::Kind::NoWords)), language};
  if (!request.preview) {
    core::log::info(kTranscribeLogTarget, "dictation transcribed",
                    {{"language", language}, {"chars", unicode_chars(text)}});
  }
  return {std::move(text), std::move(language)};
}

}  // namespace brindlepot::app
