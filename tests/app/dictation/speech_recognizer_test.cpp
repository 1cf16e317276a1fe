/*
 * Tests the order in which recognition requests are served, the worker thread around that loop,
 * and the steps from samples to text. A fake engine stands in for the model: it records what it is
 * asked and answers from a behaviour that the test sets beforehand. Queue tests put requests in a
 * channel and call step() themselves, so nothing runs in between; thread tests start a real worker
 * and poll for replies; the others call recognize() or its helpers directly. The record and the
 * behaviour are shared between test, engine and passes.
 */
#include "app/dictation/speech_recognizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <thread>

#include "core/base/log.h"
#include "eventually.h"

namespace brindlepot::app {
namespace {

using core::DictationQuality;

// What the fake engine was asked to do, in order.
struct EngineRecord {
  // Needed where a worker thread fills the record. Tests that run the engine on their own thread
  // read the fields without it.
  std::mutex mutex;
  std::vector<DictationQuality> loads;
  // This list and those for audio_ctx, languages, prompts and aborted grow together, one entry per
  // transcribe call, so the same index means the same pass.
  std::vector<std::size_t> samples;   // sample count each pass saw
  std::vector<int> audio_ctx;
  std::vector<std::string> languages;
  std::vector<std::string> prompts;  // "" for none
  std::vector<bool> aborted;         // whether a pass saw the abort flag raised
  int detections = 0;
  int probability_calls = 0;
};

// The plain fields are not locked, so a test sets them before the work that reads them begins.
struct FakeBehaviour {
  std::string detected = "en";
  std::array<float, 8> probabilities{};
  // The stray spaces are deliberate: the expected text is "hello world", so each segment has to be
  // trimmed before a single space joins them.
  std::vector<std::string> segments{" hello ", " world"};
  std::optional<SpeechError> load_error;
  // A preview waits (bounded) until the flag rises, as a long recognition would.
  bool previews_wait_for_abort = false;
  // Atomic because the worker sets it while the test polls it.
  std::atomic<bool> preview_running{false};
};

class FakePass final : public SpeechPass {
 public:
  // Holds plain references, so a pass must not outlive the record and behaviour; the engine that
  // makes it owns a share of both.
  FakePass(EngineRecord& record, FakeBehaviour& behaviour) : record_(record), behaviour_(behaviour) {}

  std::expected<std::string, SpeechError> detect_language(std::span<const float>, const DecodeOptions&) override {
    std::lock_guard lock(record_.mutex);
    ++record_.detections;
    return behaviour_.detected;
  }
  std::expected<std::array<float, 8>, SpeechError> language_probabilities(int) override {
    std::lock_guard lock(record_.mutex);
    ++record_.probability_calls;
    return behaviour_.probabilities;
  }
  std::expected<std::vector<std::string>, SpeechError> transcribe(std::span<const float> samples,
                                                                  const DecodeOptions& options,
                                                                  std::string_view language,
                                                                  const char* prompt) override {
    bool aborted = false;
    // A pass without an abort flag never waits, even with waiting switched on. The wait comes
    // before the lock, so the record isn't held for up to 30 seconds.
    if (options.abort != nullptr && behaviour_.previews_wait_for_abort) {
      behaviour_.preview_running = true;
      // False if the time runs out first; the pass then returns its segments as usual, and the
      // test fails on the recorded flag instead of hanging.
      aborted = test::eventually([&] { return options.abort->load(); }, std::chrono::seconds(30));
    }
    {
      std::lock_guard lock(record_.mutex);
      record_.samples.push_back(samples.size());
      record_.audio_ctx.push_back(options.audio_ctx);
      record_.languages.emplace_back(language);
      record_.prompts.emplace_back(prompt != nullptr ? prompt : "");
      record_.aborted.push_back(aborted);
    }
    // The stopped pass is already recorded by now, so tests can count it although it gives no
    // text.
    if (aborted) return std::unexpected(SpeechError(SpeechError::Kind::Recognition, "stopped"));
    return behaviour_.segments;
  }

 private:
  EngineRecord& record_;
  FakeBehaviour& behaviour_;
};

class FakeEngine final : public SpeechEngine {
 public:
  FakeEngine(std::shared_ptr<EngineRecord> record, std::shared_ptr<FakeBehaviour> behaviour)
      : record_(std::move(record)), behaviour_(std::move(behaviour)) {}
  std::expected<void, SpeechError> load(DictationQuality model) override {
    std::lock_guard lock(record_->mutex);
    // Recorded before the error is returned, so a failed load counts as well.
    record_->loads.push_back(model);
    if (behaviour_->load_error) return std::unexpected(*behaviour_->load_error);
    return {};
  }
  std::expected<std::unique_ptr<SpeechPass>, SpeechError> begin_pass() override {
    return std::make_unique<FakePass>(*record_, *behaviour_);
  }

 private:
  std::shared_ptr<EngineRecord> record_;
  std::shared_ptr<FakeBehaviour> behaviour_;
};

// Audible speech-like samples: a tone well above the silence threshold.
std::vector<float> tone(std::size_t count, float amplitude = 0.1f) {
  // The RMS of a sine is its amplitude divided by √2: 0.1 gives about 0.07, and the 0.005 used for
  // the quiet recording gives 0.0035.
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = amplitude * std::sin(static_cast<float>(i) * 0.05f);
  return samples;
}

// The default of 32,000 samples is two seconds at 16 kHz, enough to pass the length check without
// padding. The language is given, so no detection runs unless a test clears it.
Transcribe request(std::uint64_t session, bool preview, std::size_t samples = 32'000) {
  Transcribe t;
  t.samples = tone(samples);
  t.session = session;
  t.preview = preview;
  t.language = "en";
  return t;
}

// The loop driven step by step on the test's own thread.
struct LoopHarness {
  std::shared_ptr<EngineRecord> record = std::make_shared<EngineRecord>();
  std::shared_ptr<FakeBehaviour> behaviour = std::make_shared<FakeBehaviour>();
  std::shared_ptr<std::atomic<bool>> abort = std::make_shared<std::atomic<bool>>(false);
  // Optional so that a test can close one end of a channel by resetting it; the loop must notice
  // either end going away.
  std::optional<core::Sender<RecognizerRequest>> requests;
  std::optional<core::Receiver<RecognizerReply>> replies;
  std::optional<RecognizerLoop> loop;

  // The loop gets the receiving end of the requests and the sending end of the replies; the
  // harness keeps the opposite ends.
  LoopHarness() {
    auto [request_sender, request_receiver] = core::make_channel<RecognizerRequest>();
    auto [reply_sender, reply_receiver] = core::make_channel<RecognizerReply>();
    requests.emplace(std::move(request_sender));
    replies.emplace(std::move(reply_receiver));
    loop.emplace(std::move(request_receiver), std::move(reply_sender), abort,
                 std::make_unique<FakeEngine>(record, behaviour));
  }
  // Only queues the request; nothing is served until step() is called. ASSERT needs a function
  // returning void, and a failure here leaves this function, not the test.
  void send(RecognizerRequest r) { ASSERT_TRUE(requests->send(std::move(r))); }
  std::vector<RecognizerReply> drain() {
    std::vector<RecognizerReply> out;
    while (auto reply = replies->try_recv()) out.push_back(std::move(*reply));
    return out;
  }
};

TEST(RecognizerQueue, FinalOfASessionIsServedFirstAndDropsItsPreviews) {
  LoopHarness h;
  h.send(request(7, true));
  h.send(request(7, true));
  h.send(request(7, true));
  h.send(request(7, false));
  // One step has to look at all four waiting requests, not just the oldest, to find the final
  // behind the previews.
  ASSERT_TRUE(h.loop->step());
  const auto replies = h.drain();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_FALSE(replies[0].preview);
  EXPECT_EQ(replies[0].session, 7u);
  EXPECT_EQ(replies[0].result, std::string("hello world"));
  EXPECT_EQ(replies[0].language, std::string("en"));
  // With a request still waiting, step() would serve it and return true; false needs both an empty
  // queue and a closed channel.
  h.requests.reset();
  EXPECT_FALSE(h.loop->step()) << "the previews are gone, so the closed channel ends the loop";
  EXPECT_EQ(h.record->samples.size(), 1u);
}

TEST(RecognizerQueue, OnlyTheNewestOfWaitingPreviewsIsRecognised) {
  LoopHarness h;
  // Two different sessions, so the newer preview replaces the older one whatever session it
  // belongs to.
  h.send(request(1, true));
  h.send(request(2, true));
  ASSERT_TRUE(h.loop->step());
  const auto replies = h.drain();
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].session, 2u);
  EXPECT_TRUE(replies[0].preview);
  h.requests.reset();
  EXPECT_FALSE(h.loop->step());
}

TEST(RecognizerQueue, PreloadsAndFinalsKeepArrivalOrderAheadOfPreviews) {
  LoopHarness h;
  h.send(request(3, true));
  h.send(Preload{DictationQuality::Accurate});
  h.send(request(4, false));
  // Arrival order is preview 3, preload, final 4; service order is preload, final 4, preview 3.
  ASSERT_TRUE(h.loop->step());
  EXPECT_TRUE(h.drain().empty()) << "a preload sends no reply";
  ASSERT_TRUE(h.loop->step());
  ASSERT_TRUE(h.loop->step());
  const auto replies = h.drain();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0].session, 4u);
  EXPECT_EQ(replies[1].session, 3u) << "a preview of another session survives the final";
  // Only the first load is checked, because recognising the two recordings may ask the engine to
  // load as well.
  EXPECT_EQ(h.record->loads.front(), DictationQuality::Accurate);
}

TEST(RecognizerQueue, PreloadFailureIsLoggedAtDebugLevelWithoutReply) {
  LoopHarness h;
  h.behaviour->load_error = SpeechError(SpeechError::Kind::ModelNotDownloaded);
  auto capture = std::make_shared<core::log::CaptureSink>();
  const auto previous_sink = core::log::set_sink(capture);
  const auto previous_level = core::log::min_level();
  // Lowered for the step, as a higher minimum level could drop the event before it reaches the
  // sink.
  core::log::set_min_level(core::log::Level::Debug);
  h.send(Preload{DictationQuality::Balanced});
  // True although the load fails: a failed preload must not end the loop.
  ASSERT_TRUE(h.loop->step());
  core::log::set_min_level(previous_level);
  core::log::set_sink(previous_sink);
  EXPECT_TRUE(h.drain().empty());
  const auto events = capture->events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].message, "speech model preload skipped");
  EXPECT_EQ(events[0].level, core::log::Level::Debug);
  EXPECT_EQ(std::get<std::string>(*events[0].field("error")), "the speech model is not downloaded");
}

TEST(RecognizerQueue, ALostReplyChannelEndsTheLoop) {
  LoopHarness h;
  h.replies.reset();
  h.send(request(1, false));
  // The request itself is fine; the loop ends because nobody is left to take its reply.
  EXPECT_FALSE(h.loop->step());
}

TEST(SpeechRecognizerThread, AFinalAbortsTheRunningPreview) {
  auto record = std::make_shared<EngineRecord>();
  auto behaviour = std::make_shared<FakeBehaviour>();
  // Set before the worker starts, since the field is not atomic.
  behaviour->previews_wait_for_abort = true;
  SpeechRecognizer recognizer =
      SpeechRecognizer::start(core::system_thread_spawner(), std::make_unique<FakeEngine>(record, behaviour));
  ASSERT_TRUE(recognizer.submit(request(5, true)));
  // The final may only follow once the preview is running. Sent sooner, it could drop the preview
  // from the queue, and just one reply would come.
  ASSERT_TRUE(test::eventually([&] { return behaviour->preview_running.load(); }));
  ASSERT_TRUE(recognizer.submit(request(5, false)));

  std::vector<RecognizerReply> replies;
  // The replies may arrive in different polls, so they gather in a vector outside the lambda.
  ASSERT_TRUE(test::eventually([&] {
    while (auto reply = recognizer.try_reply()) replies.push_back(std::move(*reply));
    return replies.size() == 2;
  }));
  EXPECT_TRUE(replies[0].preview);
  // A preview stopped midway still sends a reply, with an error in place of text.
  ASSERT_FALSE(replies[0].result.has_value());
  EXPECT_EQ(replies[0].result.error().kind(), SpeechError::Kind::Recognition);
  EXPECT_FALSE(replies[1].preview);
  EXPECT_EQ(replies[1].result, std::string("hello world"));
  // The worker is still alive here, so the record is read under its mutex.
  std::lock_guard lock(record->mutex);
  EXPECT_EQ(record->aborted, (std::vector<bool>{true, false}));
}

TEST(SpeechRecognizerThread, ARefusedThreadStillGivesAHandleThatRefusesWork) {
  auto capture = std::make_shared<core::log::CaptureSink>();
  const auto previous_sink = core::log::set_sink(capture);
  // Fails as a system out of threads would and never runs the function it is given.
  core::ThreadSpawner refuse = [](std::string, std::move_only_function<void()>)
      -> std::expected<core::NamedThread, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  SpeechRecognizer recognizer = SpeechRecognizer::start(
      refuse, std::make_unique<FakeEngine>(std::make_shared<EngineRecord>(), std::make_shared<FakeBehaviour>()));
  core::log::set_sink(previous_sink);
  EXPECT_TRUE(capture->contains("could not start the speech recognizer"));
  const auto submitted = recognizer.submit(request(1, false));
  ASSERT_FALSE(submitted);
  EXPECT_EQ(submitted.error().message(), "the speech recognizer is not running");
  recognizer.preload(DictationQuality::Balanced);  // ignored, not a crash
  EXPECT_FALSE(recognizer.try_reply());
}

// Recognition steps, over the fake engine.
class Recognition : public ::testing::Test {
 protected:
  std::shared_ptr<EngineRecord> record = std::make_shared<EngineRecord>();
  std::shared_ptr<FakeBehaviour> behaviour = std::make_shared<FakeBehaviour>();
  // Declared after the two pointers because members are initialised in order, and the engine
  // copies both.
  FakeEngine engine{record, behaviour};
};

TEST_F(Recognition, ShortOrSilentRecordingsAreRefusedBeforeAnyModelWork) {
  // 5,600 samples, 0.35 seconds at 16 kHz, is the shortest recording accepted; this is one fewer.
  Transcribe short_one = request(1, false, 5'599);
  EXPECT_EQ(recognize(engine, short_one, nullptr).text.error().message(), "Hold the Dictate key while you speak");
  Transcribe quiet = request(1, false, 32'000);
  quiet.samples = tone(32'000, 0.005f);  // RMS 0.0035
  EXPECT_EQ(recognize(engine, quiet, nullptr).text.error().message(), "Couldn't hear anything");
  // Both refusals come before the engine is asked to load, so a slip of the key costs no model
  // loading.
  EXPECT_TRUE(record->loads.empty());
  Transcribe just_enough = request(1, false, 5'600);
  EXPECT_TRUE(recognize(engine, just_enough, nullptr).text.has_value());
}

TEST_F(Recognition, ShortAudioIsPaddedAndTheAudioContextFollowsTheLength) {
  struct Case {
    std::size_t samples;
    std::size_t padded;
    int audio_ctx;
  };
  // One second is padded to 1.1 seconds, 17,600 samples. The contexts fit samples / 320 + 256,
  // held between 768 and 1500: 200,000 gives 625 + 256 = 881, 160,000 gives 756, raised to 768,
  // and 480,000 gives 1756, cut to 1500.
  for (const Case c : {Case{16'000, 17'600, 768}, Case{480'000, 480'000, 1500}, Case{160'000, 160'000, 768},
                       Case{200'000, 200'000, 881}}) {
    ASSERT_TRUE(recognize(engine, request(1, false, c.samples), nullptr).text.has_value());
    EXPECT_EQ(record->samples.back(), c.padded) << c.samples;
    EXPECT_EQ(record->audio_ctx.back(), c.audio_ctx) << c.samples;
  }
}

TEST_F(Recognition, OtherRatesAreResampledTo16kHzFirst) {
  Transcribe at_48k = request(1, false, 48'000);
  at_48k.sample_rate = 48'000;
  ASSERT_TRUE(recognize(engine, at_48k, nullptr).text.has_value());
  EXPECT_EQ(record->samples.back(), 17'600u) << "1 s at 48 kHz is 16,000 samples, padded";
  // 16,000 samples would pass the length check as they stand, but they shrink to about 5,333 at 16
  // kHz, below 5,600. The length must be judged after resampling.
  at_48k.samples.resize(16'000);  // a third of a second: too short once resampled
  EXPECT_EQ(recognize(engine, at_48k, nullptr).text.error().kind(), SpeechError::Kind::TooShort);
}

TEST_F(Recognition, ChineseGetsItsPromptAndSpanishNone) {
  Transcribe zh = request(1, false);
  zh.language = "zh";
  ASSERT_TRUE(recognize(engine, zh, nullptr).text.has_value());
  EXPECT_EQ(record->prompts.back(), "以下是普通话的句子，使用简体中文。");
  Transcribe es = request(1, false);
  es.language = "es";
  ASSERT_TRUE(recognize(engine, es, nullptr).text.has_value());
  EXPECT_EQ(record->prompts.back(), "");
  EXPECT_EQ(record->detections, 0) << "a given language needs no detection pass";
}

TEST_F(Recognition, DetectedLanguageOutsideTheEightFallsBackToTheMostProbableOfThem) {
  Transcribe unknown = request(1, false);
  unknown.language.reset();
  behaviour->detected = "fr";
  auto outcome = recognize(engine, unknown, nullptr);
  EXPECT_EQ(outcome.language, std::string("fr"));
  // fr is one of the eight, so it is taken as detected and the probabilities are not asked for.
  EXPECT_EQ(record->probability_calls, 0);

  behaviour->detected = "nl";
  // In the fixed language order, es is at index 3 and de at index 6, both with 0.3.
  behaviour->probabilities = {0.1f, 0.05f, 0.0f, 0.3f, 0.2f, 0.0f, 0.3f, 0.05f};
  outcome = recognize(engine, unknown, nullptr);
  EXPECT_EQ(outcome.language, std::string("de")) << "es and de tie; the later wins";
  EXPECT_EQ(record->languages.back(), "de");
  EXPECT_EQ(record->probability_calls, 1);
}

TEST(LanguagePick, FollowsTheFixedOrderAndTotalOrder) {
  struct Case {
    std::array<float, 8> p;
    std::string_view expected;
  };
  // Ordinary comparison can't rank a NaN and treats +0 and -0 as equal, so these rows fail if the
  // pick uses a plain less-than.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, "ja"},                          // all equal: the last
      {{0.9f, 0.1f, 0, 0, 0, 0, 0, 0}, "en"},
      {{0.2f, 0.7f, 0.1f, 0, 0, 0, 0, 0}, "zh"},
      {{-0.0f, 0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f}, "zh"},  // +0 above -0
      {{0.1f, nan, 0.5f, 0, 0, 0, 0, 0}, "zh"},                 // a positive NaN orders above all
  };
  for (const Case& c : cases) {
    // pick_language returns an index into kDictationLanguages, so the order of that table and of
    // the probabilities must stay the same.
    EXPECT_EQ(kDictationLanguages[pick_language(c.p)].code, c.expected);
  }
}

TEST(SpeechSegments, MarksAndEmptySegmentsAreDroppedAndTheRestJoined) {
  struct Case {
    std::vector<std::string> segments;
    std::string joined;
  };
  // A segment is dropped only if brackets enclose it whole: "[unfinished" and "ok)" each lack one
  // side and stay. Dropped segments leave no extra space behind.
  const Case cases[] = {
      {{" Hello", "  there. "}, "Hello there."},
      {{"[BLANK_AUDIO]"}, ""},
      {{" (music) ", " Hi", "", "   ", "[ Silence ]"}, "Hi"},
      {{"[unfinished", "ok)"}, "[unfinished ok)"},
  };
  for (const Case& c : cases) EXPECT_EQ(join_speech_segments(c.segments), c.joined);
}

TEST_F(Recognition, OnlyMarksMeanNoWordsAndFinalsAreLoggedWithoutTheirText) {
  behaviour->segments = {" [BLANK_AUDIO]"};
  EXPECT_EQ(recognize(engine, request(1, false), nullptr).text.error().message(), "Couldn't make out any words");

  // Installed only after the failed recognition above, so the count below covers just the German
  // final and the preview.
  auto capture = std::make_shared<core::log::CaptureSink>();
  const auto previous_sink = core::log::set_sink(capture);
  behaviour->segments = {" Grüße", " aus Köln"};
  Transcribe de = request(2, false);
  de.language = "de";
  ASSERT_EQ(recognize(engine, de, nullptr).text, std::string("Grüße aus Köln"));
  ASSERT_TRUE(recognize(engine, request(3, true), nullptr).text.has_value());
  core::log::set_sink(previous_sink);
  const auto events = capture->events();
  ASSERT_EQ(events.size(), 1u) << "previews are not logged";
  EXPECT_EQ(events[0].message, "dictation transcribed");
  EXPECT_EQ(std::get<std::string>(*events[0].field("language")), "de");
  // Characters, not bytes: "Grüße aus Köln" has 14 characters but takes 17 bytes in UTF-8, as ü, ß
  // and ö need two each.
  EXPECT_EQ(std::get<std::uint64_t>(*events[0].field("chars")), 14u);
  EXPECT_EQ(events[0].fields.size(), 2u) << "never the text";
}

}  // namespace
}  // namespace brindlepot::app
