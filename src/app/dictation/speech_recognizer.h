#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/dictation/dictation_languages.h"
#include "app/dictation/speech_engine.h"
#include "app/dictation/speech_error.h"
#include "core/base/channel.h"
#include "core/base/thread_spawner.h"
#include "core/settings/dictation_quality.h"

namespace brindlepot::app {

// Load a model now, ahead of its first use; nothing is replied.
struct Preload {
  core::DictationQuality model = core::DictationQuality::Balanced;
};

struct Transcribe {
  std::vector<float> samples;  // mono
  std::uint32_t sample_rate = 16000;
  std::uint64_t session = 0;
  std::optional<std::string> language;  // one of the eight codes; none detects it
  core::DictationQuality model = core::DictationQuality::Balanced;
  bool preview = false;
};

using RecognizerRequest = std::variant<Preload, Transcribe>;

struct RecognizerReply {
  std::expected<std::string, SpeechError> result;
  std::uint64_t session = 0;
  // The language the recognition used; none when it failed before one was chosen.
  std::optional<std::string> language;
  bool preview = false;
};

// The recogniser's own step: one request taken and served per call. Finals and preloads go
// first in arrival order, only the newest preview is kept, and a final drops the previews of its
// session, so previews never hold up the text the user waits for.
class RecognizerLoop {
 public:
  RecognizerLoop(core::Receiver<RecognizerRequest> requests, core::Sender<RecognizerReply> replies,
                 std::shared_ptr<std::atomic<bool>> abort, std::unique_ptr<SpeechEngine> engine);

  // Waits for a request when none is queued; false once the thread should end (no request can
  // come any more, or no reply can be delivered).
  bool step();

 private:
  core::Receiver<RecognizerRequest> requests_;
  core::Sender<RecognizerReply> replies_;
  std::shared_ptr<std::atomic<bool>> abort_;
  std::unique_ptr<SpeechEngine> engine_;
  std::deque<RecognizerRequest> queue_;
};

// The body of `velnor-transcriber`.
void recognizer_loop(RecognizerLoop loop);

// The dictation service's handle on the recogniser thread.
class SpeechRecognizer {
 public:
  // Starts the detached thread `velnor-transcriber` over `engine`. When the thread cannot be
  // started the refusal is logged and the handle still returned: every submit then fails.
  static SpeechRecognizer start(const core::ThreadSpawner& spawn, std::unique_ptr<SpeechEngine> engine);
  // A handle over channels whose other ends whoever serves the requests holds, and the abort flag
  // it reads.
  SpeechRecognizer(core::Sender<RecognizerRequest> requests, core::Receiver<RecognizerReply> replies,
                   std::shared_ptr<std::atomic<bool>> abort);

  // A final request first raises the abort flag, so a running preview stops for it.
  std::expected<void, SpeechError> submit(RecognizerRequest request);
  // Loads a model ahead of use; a recogniser that is gone is ignored.
  void preload(core::DictationQuality model);
  // A reply, when one is waiting.
  std::optional<RecognizerReply> try_reply();

 private:
  core::Sender<RecognizerRequest> requests_;
  core::Receiver<RecognizerReply> replies_;
  std::shared_ptr<std::atomic<bool>> abort_;
};

// Recognition of one request, all steps from resampling to the joined text.
struct RecognitionOutcome {
  std::expected<std::string, SpeechError> text;
  std::optional<std::string> language;
};
RecognitionOutcome recognize(SpeechEngine& engine, const Transcribe& request, const std::atomic<bool>* abort);

// Recordings shorter than this are padded with silence up to it (1.1 s at 16 kHz).
inline constexpr std::size_t kPaddedSamples = 17'600;
// The encoder's context for `samples` at 16 kHz: the audio's own length in 20 ms units plus
// 5.12 s, within 768 … 1500.
int speech_audio_ctx(std::size_t samples);
// The processor's logical threads, at most 8; 4 when unknown.
int recognition_threads();
// The most probable of the eight languages (index); en first, a later language wins ties, in
// IEEE total order.
std::size_t pick_language(std::span<const float, kDictationLanguages.size()> probabilities);
// The initial prompt that keeps the model in the language's script, or null.
const char* initial_prompt_for(std::string_view language);
// The segments trimmed, non-speech marks ("[…]", "(…)") and empty ones dropped, joined by spaces.
std::string join_speech_segments(std::span<const std::string> segments);

}  // namespace brindlepot::app
