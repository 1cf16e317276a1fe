// The whisper.cpp engine end to end, on a model with tiny.en's shape and no weights (written by
// the weightless_whisper_model fixture) and on espeak-ng's speech.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

#include "app/dictation/speech_recognizer.h"
#include "app/dictation/whisper_speech_engine.h"
#include "app/paths/config_folder.h"
#include "core/base/clock.h"
#include "core/base/environment.h"
#include "core/base/log.h"
#include "eventually.h"
#include "scoped_env.h"
#include "temp_dir.h"
#include "wav_file.h"

namespace brindlepot::app {
namespace {

using core::DictationQuality;

std::filesystem::path fixture_dir() { return VELNOR_SPEECH_FIXTURE_DIR; }

// A missing or unreadable sample is recorded with ADD_FAILURE, because FAIL() returns from the
// function and cannot be used in one that returns a value. The caller then goes on with an empty
// WavAudio, so later failures in the same test may only follow from this first one.
test::WavAudio speech(const std::string& name) {
  auto audio = test::read_wav_mono16(fixture_dir() / name);
  if (!audio) ADD_FAILURE() << "no speech sample " << name << " in " << fixture_dir();
  return audio.value_or(test::WavAudio{});
}

// A configuration folder whose Balanced model is `model`.
struct ModelFolder {
  test::TempDir folder;
  explicit ModelFolder(const std::filesystem::path& model) {
    // The copy takes the file name that Balanced maps to, so any model given to the constructor is
    // found by a load of Balanced, whatever it was called before. copy_file throws when the source
    // is missing, which makes the constructor itself fail.
    std::filesystem::copy_file(model, *model_file_name(folder.path(), DictationQuality::Balanced));
  }
  // Each call builds a new engine with a model library of its own, so no loaded model passes from
  // one engine to the next; only the files in the folder are shared.
  std::unique_ptr<WhisperSpeechEngine> engine() const {
    return std::make_unique<WhisperSpeechEngine>(folder.path(),
                                                 std::make_unique<WhisperModelLibrary>(core::system_clock()));
  }
};

// The language is not set here. A test that wants it fixed sets request.language itself.
Transcribe transcribe_request(const test::WavAudio& audio, bool preview) {
  Transcribe request;
  request.samples = audio.samples;
  request.sample_rate = audio.sample_rate;
  request.session = 1;
  request.preview = preview;
  return request;
}

class WeightlessModel : public ::testing::Test {
 protected:
  // googletest constructs the fixture anew for each test, so each has its own folder, and an
  // engine choice remembered on disk by one test cannot steer another.
  ModelFolder models{fixture_dir() / "weightless-tiny.bin"};
};

// One process per rate, so the three recognitions run side by side.
class WeightlessModelAtRate : public WeightlessModel, public ::testing::WithParamInterface<const char*> {};

// Without weights the words cannot be predicted, so both non-empty text and NoWords pass. Any
// other error kind fails, as does a success that carries an empty string.
TEST_P(WeightlessModelAtRate, SpeechGivesTextOrNoWords) {
  auto engine = models.engine();
  const RecognitionOutcome outcome = recognize(*engine, transcribe_request(speech(GetParam()), false), nullptr);
  if (!outcome.text) {
    EXPECT_EQ(outcome.text.error().kind(), SpeechError::Kind::NoWords) << outcome.text.error().message();
  } else {
    EXPECT_FALSE(outcome.text->empty());
  }
  // The language has to be reported even when no words were heard, and it must be one that
  // dictation knows.
  ASSERT_TRUE(outcome.language.has_value());
  EXPECT_TRUE(dictation_language_index(*outcome.language)) << *outcome.language;
}

INSTANTIATE_TEST_SUITE_P(Espeak, WeightlessModelAtRate,
                         ::testing::Values("speech-22050.wav", "speech-44100.wav", "speech-48000.wav"));

TEST_F(WeightlessModel, ARaisedAbortFlagStopsAPreview) {
  auto engine = models.engine();
  // The flag is up before recognition begins, so the result does not depend on timing. It is
  // passed by address and must outlive the call.
  const std::atomic<bool> abort{true};
  const RecognitionOutcome outcome = recognize(*engine, transcribe_request(speech("speech-22050.wav"), true), &abort);
  ASSERT_FALSE(outcome.text);
  // The test leaves open which of the two stages notices the flag first, so it accepts the error
  // of either.
  EXPECT_TRUE(outcome.text.error().kind() == SpeechError::Kind::Detection ||
              outcome.text.error().kind() == SpeechError::Kind::Recognition)
      << outcome.text.error().message();
}

TEST_F(WeightlessModel, TheRecognizerThreadRepliesThroughTheWholePipeline) {
  SpeechRecognizer recognizer = SpeechRecognizer::start(core::system_thread_spawner(), models.engine());
  // The first reply taken below is read as the answer to the request, so a preload must not
  // produce a reply of its own.
  recognizer.preload(DictationQuality::Balanced);
  Transcribe request = transcribe_request(speech("speech-48000.wav"), false);
  request.language = "en";
  ASSERT_TRUE(recognizer.submit(std::move(request)));
  // The polling lambda assigns this on each try and the wait ends at the first non-empty value, so
  // past the assertion it holds the reply.
  std::optional<RecognizerReply> reply;
  // Bounded by the suite's own time-out: recognitions of the suite run side by side on a busy machine.
  ASSERT_TRUE(test::eventually([&] { return (reply = recognizer.try_reply()).has_value(); }, std::chrono::minutes(9)));
  EXPECT_EQ(reply->language, std::string("en"));
  // The streamed message is evaluated only when the expectation fails, and then the result is sure
  // to hold an error.
  EXPECT_TRUE(reply->result || reply->result.error().kind() == SpeechError::Kind::NoWords)
      << reply->result.error().message();
}

TEST_F(WeightlessModel, WithoutAGpuTheTimingChoosesAndRemembersTheProcessor) {
  // std::nullopt takes the variable out of the environment for this test, so a value set on the
  // developer's machine cannot decide the engine in place of the timing.
  test::ScopedEnv not_forced{"VELNOR_DICTATION_CPU", std::nullopt};
  auto capture = std::make_shared<core::log::CaptureSink>();
  const auto previous_sink = core::log::set_sink(capture);
  auto engine = models.engine();
  const auto loaded = engine->load(DictationQuality::Balanced);
  // The sink is global. It goes back before the first ASSERT, which would otherwise return from
  // the test with the capture still installed.
  core::log::set_sink(previous_sink);
  ASSERT_TRUE(loaded) << loaded.error().message();
  std::ifstream in(*models_dir(models.folder.path()) / engine_choice_file_name("ggml-base.bin"), std::ios::binary);
  // The whole file is compared, so even a trailing newline would fail.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "cpu");
  bool timed = false;
  for (const auto& event : capture->events()) {
    if (event.message != "speech engine timing") continue;
    timed = true;
    // With no GPU the field is absent, not zero. The cpu field is checked for null before it is
    // dereferenced.
    EXPECT_EQ(event.field("gpu"), nullptr);
    ASSERT_NE(event.field("cpu"), nullptr);
    EXPECT_GT(std::get<double>(*event.field("cpu")), 0.0);
  }
  // Without this flag a load that logged no timing would pass, since the loop would have checked
  // nothing.
  EXPECT_TRUE(timed);
}

TEST(WhisperContext, AFileThatIsNoModelIsRefusedWithTheLibraryText) {
  test::TempDir folder;
  const auto path = folder.path() / "not-a-model.bin";
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before it is opened as a model.
  std::ofstream(path, std::ios::binary) << "this is not a whisper model";
  const auto context = open_whisper_context(path, false);
  ASSERT_FALSE(context);
  EXPECT_TRUE(context.error().message().starts_with("could not load the speech model: ")) << context.error().message();
}

TEST(WhisperContext, APreloadOfAMissingModelOnlyLogs) {
  test::TempDir folder;
  auto [requests, request_receiver] = core::make_channel<RecognizerRequest>();
  auto [reply_sender, replies] = core::make_channel<RecognizerReply>();
  // The loop is driven by step() on the test's own thread, so the log and the reply channel can be
  // checked straight afterwards without waiting.
  RecognizerLoop loop(std::move(request_receiver), std::move(reply_sender), std::make_shared<std::atomic<bool>>(false),
                      std::make_unique<WhisperSpeechEngine>(folder.path(),
                                                            std::make_unique<WhisperModelLibrary>(core::system_clock())));
  auto capture = std::make_shared<core::log::CaptureSink>();
  const auto previous_sink = core::log::set_sink(capture);
  const auto previous_level = core::log::min_level();
  core::log::set_min_level(core::log::Level::Debug);
  ASSERT_TRUE(requests.send(Preload{DictationQuality::Accurate}));
  ASSERT_TRUE(loop.step());
  core::log::set_min_level(previous_level);
  core::log::set_sink(previous_sink);
  // A failed preload must not surface as a reply, as no request is waiting for one.
  EXPECT_FALSE(replies.try_recv());
  EXPECT_TRUE(capture->contains("speech model preload skipped"));
}

// Accuracy needs a real model, which cannot be fetched here: given one, "hello world" must be heard.
TEST(RealModel, HearsHelloWorld) {
  const auto model = core::environment_path("VELNOR_TEST_WHISPER_MODEL");
  // An unset variable and an empty one both skip. GTEST_SKIP returns, so the model path is
  // dereferenced below only when it is there.
  if (!model || model->empty()) {
    std::printf("skipped: no model\n");
    GTEST_SKIP() << "skipped: no model";
  }
  ModelFolder models(*model);
  auto engine = models.engine();
  const RecognitionOutcome outcome = recognize(*engine, transcribe_request(speech("hello-world.wav"), false), nullptr);
  ASSERT_TRUE(outcome.text) << outcome.text.error().message();
  std::string lower = *outcome.text;
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // A substring search on lower-case text leaves the model free in its capitals, punctuation and
  // spacing.
  EXPECT_NE(lower.find("hello"), std::string::npos) << *outcome.text;
}

}  // namespace
}  // namespace brindlepot::app
