/*
 * Drives the dictation service over fakes and checks what the HUD shows, what is typed and what is
 * sent to the other computer. A Computer bundles one service with its fakes. A key or message goes
 * into the service, the stepped worker then does its microphone jobs, and ticks take the outcomes.
 * Recognised text comes from a scripted reply and is handled on a later tick. For two computers,
 * deliver() moves each outbox into the other side. Reading the recogniser's requests also empties
 * them, so tests drain the preload before they look for transcriptions.
 */
#include "app/dictation/speech_dictation_service.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/paths/config_folder.h"
#include "core/base/log.h"
#include "core/base/utf8.h"
#include "platform/mock/mock_adapter.h"
#include "support/dictation_fakes.h"
#include "support/fake_audio_backend.h"
#include "support/fake_clock.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::DictationQuality;
using core::MicrophoneComputer;
using core::ModelState;
namespace msg = core::msg;

// The described model size is the length of this text, so a file holding it counts as ready.
constexpr std::string_view kModelBody = "weights";
// Where the clock starts. Session numbers are derived from it, so tests can name the first session
// exactly: kStartMicros + 1.
constexpr std::uint64_t kStartMicros = 1'700'000'000'000'000;

// The messages a computer sent, each checked as the link checks it before sending, and held
// until the fake link delivers them.
class LinkedSender final : public MessageSender {
 public:
  // A failed ASSERT returns from this function, so a message that does not validate is neither
  // recorded nor queued. The copy into `sent` has to come before the move into `outbox`, which
  // gives the message away.
  void send(core::Message message) override {
    ASSERT_TRUE(message.validate().has_value()) << "the link would refuse " << message.kind_name();
    sent.push_back(message);
    outbox.push_back(std::move(message));
  }
  // Reads `sent` and not `outbox`, so the messages of type T stay visible, in sending order, after
  // they were delivered.
  template <class T>
  std::vector<T> of() const {
    std::vector<T> out;
    for (const auto& message : sent) {
      if (const auto* value = message.get_if<T>()) out.push_back(*value);
    }
    return out;
  }
  // Levels are left out because their number depends on how often a test ticks. Without them the
  // remaining kinds form a sequence that can be compared exactly.
  std::vector<std::string> kinds() const {
    std::vector<std::string> out;
    for (const auto& message : sent) {
      if (!message.get_if<msg::DictationLevel>()) out.emplace_back(message.kind_name());
    }
    return out;
  }

  // Grows until a test clears it, whereas deliver() empties the outbox below.
  std::vector<core::Message> sent;
  std::deque<core::Message> outbox;
};

// 16 kHz mono speech stand-in: a 300 Hz tone well above the silence gate.
std::vector<float> tone(std::chrono::milliseconds length, float amplitude = 0.2F) {
  // At 16 kHz a millisecond is 16 samples, so 1000 ms give 16,000 samples and 300 ms give 4,800.
  std::vector<float> samples(static_cast<std::size_t>(length.count()) * 16);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    samples[i] = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979 * 300.0 * static_cast<double>(i) / 16000.0));
  }
  return samples;
}

// One computer: its service over a fake microphone, a scripted recogniser, a logged HUD, the mock
// platform's injector and a sender the fake link reads. Time moves only when the test says. The
// microphone worker's jobs run when a step of the test settles the computer: after a key, a
// message from the peer or the start of speech, the worker does what it was given and a tick
// takes the outcomes, as the runtime's next pass would.
struct Computer {
  // Only prepares the fakes; the service exists after build(). Tests use the gap to place model
  // files, add devices or take the audio system away, so that construction already sees them.
  explicit Computer(std::string label, const test::FakeClock& clock, std::string microphone = "Desk Mic")
      : label(std::move(label)), clock(clock) {
    // The microphone is mono at 16 kHz, the rate of the recognition requests, so sample counts
    // come through unchanged: 3 s of speech arrive as 48,000 samples.
    audio->devices.push_back({microphone, platform::AudioInputConfig{1, 16000, platform::SampleFormat::F32}});
    const ModelFileFacts facts{kModelBody.size(), std::string(64, '0')};
    downloader = ModelDownloader::create(
        ModelDownloadSetup{.config_folder = folder, .repository = {"https://127.0.0.1/", facts, facts}, .http = {}},
        [](std::string, std::move_only_function<void()>) -> std::expected<core::NamedThread, std::error_code> {
          // Each thread is refused, so no download runs here. Starting one leaves a failed state
          // at once, which is how the tests see that a start was attempted. Other states come from
          // make_ready() or set_state().
          return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
        });
  }

  // Writes a file of exactly the described size. Called before build(), it makes the service
  // preload the chosen model during construction; called later, the model is found by a later
  // tick.
  void make_ready(DictationQuality model = DictationQuality::Balanced) {
    auto path = model_file_name(folder, model);
    ASSERT_TRUE(path.has_value());
    std::filesystem::create_directories(path->parent_path());
    test::write_file(*path, kModelBody);
  }

  void build(core::DictationConfig settings) {
    // Stays empty when `audio` is null, which is how the service learns that there is no audio
    // system.
    std::optional<MicrophoneWorker> microphones;
    if (audio) {
      worker.emplace(audio);
      microphones = worker->take_handle();
    }
    // The service gets plain pointers to the clock and the slot, so both have to outlive it.
    service = std::make_unique<SpeechDictationService>(
        DictationServiceStart{.settings = std::move(settings),
                              .hud = std::make_shared<test::LoggedDictationHud>(hud),
                              .label = label,
                              .config_folder = folder,
                              .clock = &clock,
                              .snapshot_slot = &slot},
        SpeechDictationParts{.microphones = std::move(microphones),
                             .downloader = downloader,
                             .recognizer = recognizer.take_handle(),
                             .draw_hud = hud->drawer()});
  }
  // Chooses this computer's or the other computer's microphone, with the model ready here.
  void build_with(MicrophoneComputer computer, std::string name = "Desk Mic") {
    // The model has to be on disk before the service is built. Construction then sends a preload,
    // and tests that count requests drain it first.
    make_ready();
    build(core::DictationConfig{.microphone = core::MicrophoneChoice{computer, std::move(name)},
                                .model = DictationQuality::Balanced});
  }

  // Built anew for each call, so a change of peer_input_here takes effect with the next step.
  DictationContext context() { return DictationContext{sender, platform, peer_input_here}; }
  // Settles first, so that outcomes the worker already has are taken before the pass under test.
  // The argument is remembered too: a plain tick() also tells later settling that the link is
  // down.
  void tick(bool link_ready = false) {
    linked = link_ready;
    settle();
    service->tick(context(), link_ready);
  }
  // The worker does its jobs and the service takes their outcomes, until nothing is left.
  void settle() {
    while (worker && worker->run() > 0) service->tick(context(), linked);
  }
  void press(bool pointer_here, bool link_ready) {
    // Set before settling, because the ticks in settle() pass on this value and should see the
    // same link as the key event.
    linked = link_ready;
    service->on_dictate_key(true, pointer_here, context(), link_ready);
    settle();
  }
  void release(bool link_ready) {
    linked = link_ready;
    // The pointer is always passed as elsewhere on a release. Text still gets typed here after a
    // press with the pointer here, so the route is chosen at the press.
    service->on_dictate_key(false, false, context(), link_ready);
    settle();
  }
  void cancel() {
    service->cancel(context());
    settle();
  }
  void receive(const core::Message& message) {
    service->on_peer_message(message, context());
    settle();
  }
  // Settles first, so a microphone whose opening is still queued is open before the sound starts.
  // Without an audio system the result is false, so callers for whom the sound matters assert on
  // it.
  bool speak(std::chrono::milliseconds length, float amplitude = 0.2F) {
    settle();
    return audio && audio->play<float>(tone(length, amplitude));
  }
  // Filters the injector's whole call log, so texts add up over the life of the computer and a
  // text typed twice appears twice.
  std::vector<std::string> typed() {
    std::vector<std::string> out;
    for (const auto& call : platform.mock_injector().calls()) {
      if (const auto* text = std::get_if<platform::TypeTextCall>(&call)) out.push_back(text->text);
    }
    return out;
  }

  std::string label;
  // Borrowed, so tests declare the clock before the computer. Two computers can share one clock,
  // and advancing it then moves time for both.
  const test::FakeClock& clock;
  test::TempDir dir;
  std::filesystem::path folder = dir / "config";
  // Set to null before build() to stand for a computer without an audio system.
  std::shared_ptr<test::FakeAudioBackend> audio = std::make_shared<test::FakeAudioBackend>();
  // Filled by build() when there is an audio system. Its run() does the queued jobs on the test's
  // thread and returns how many it did.
  std::optional<test::SteppedMicrophoneWorker> worker;
  // The link state of the computer's last step, for the ticks that settle it.
  bool linked = false;
  std::shared_ptr<ModelDownloader> downloader;
  test::ScriptedRecognizer recognizer;
  std::shared_ptr<test::HudLog> hud = std::make_shared<test::HudLog>();
  platform::MockAdapter platform;
  LinkedSender sender;
  DictationSnapshotSlot slot;
  // Declared after the fakes and the slot, so it is destroyed before them, while the things it
  // points to still exist.
  std::unique_ptr<SpeechDictationService> service;
  // The other computer's devices drive the pointer here.
  bool peer_input_here = false;
};

std::string tone_name(const platform::HudTone& tone) {
  switch (tone.kind()) {
    case platform::HudTone::Kind::Listening: return "listening";
    case platform::HudTone::Kind::Writing: return "writing";
    case platform::HudTone::Kind::Error: return "error";
  }
  // Reached only by a value outside the enumerators, since each of them returns above.
  return "?";
}

// ---- one computer ----

class DictationServiceTest : public ::testing::Test {
 protected:
  // Declared before `pc`, which keeps a reference to it.
  test::FakeClock clock{static_cast<std::int64_t>(kStartMicros)};
  Computer pc{"PC", clock};
};

TEST_F(DictationServiceTest, ConstructionPublishesPreloadsAReadyModelAndNumbersSessionsFromTheClock) {
  pc.build_with(MicrophoneComputer::This);
  const auto requests = pc.recognizer.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(std::get<Preload>(requests[0]).model, DictationQuality::Balanced);

  // Read before the first tick, so construction alone must have filled the slot.
  const DictationSnapshot published = pc.slot.read();
  EXPECT_EQ(published.this_label, "PC");
  EXPECT_EQ(published.models, (std::vector<core::ModelStateEntry>{{DictationQuality::Balanced, ModelState::ready()},
                                                                  {DictationQuality::Accurate, ModelState::missing()}}));

  // The first tick runs the inventory step at once, with the microphones the worker listed.
  pc.tick(true);
  const auto inventories = pc.sender.of<msg::DictationInventory>();
  ASSERT_EQ(inventories.size(), 1U);
  EXPECT_EQ(inventories[0].microphones, std::vector<std::string>{"Desk Mic"});
  EXPECT_EQ(pc.slot.read().microphones, std::vector<std::string>{"Desk Mic"});
  pc.recognizer.requests();

  pc.press(true, false);
  ASSERT_TRUE(pc.speak(1000ms));
  pc.release(false);
  const auto finals = pc.recognizer.transcriptions();
  ASSERT_EQ(finals.size(), 1U);
  // The clock still stands at its start, so the first session is 1,700,000,000,000,001.
  EXPECT_EQ(finals[0].session, kStartMicros + 1);
}

TEST_F(DictationServiceTest, ARecordingGoesFromListeningToWritingToTypedText) {
  pc.build_with(MicrophoneComputer::This);
  // Takes the preload that construction sent, so that it does not mix with the requests checked
  // below.
  pc.recognizer.requests();
  pc.press(true, false);
  // The press has already been settled, so the worker has opened the microphone, which is what
  // Listening waits for.
  ASSERT_EQ(pc.hud->last()->title, "Listening");
  EXPECT_EQ(pc.hud->last()->body, "Release the key to type here");
  EXPECT_EQ(pc.hud->last()->tone, platform::HudTone::listening(0));

  // Levels are redrawn at most every 60 ms.
  ASSERT_TRUE(pc.speak(3000ms));
  // The recording is at 0 ms here. The tick at 30 ms must draw nothing, and the one at 60 ms must
  // draw exactly once.
  const std::size_t before = pc.hud->size();
  pc.clock.advance(30ms);
  pc.tick();
  EXPECT_EQ(pc.hud->size(), before);
  pc.clock.advance(30ms);
  pc.tick();
  ASSERT_EQ(pc.hud->size(), before + 1);
  EXPECT_GT(pc.hud->last()->tone.level(), 0);

  // A preview from 0.9 s on: the last 10 s at most, one at a time.
  pc.clock.advance(840ms);
  pc.tick();
  auto previews = pc.recognizer.transcriptions();
  ASSERT_EQ(previews.size(), 1U);
  EXPECT_TRUE(previews[0].preview);
  EXPECT_EQ(previews[0].sample_rate, 16000U);
  // The 3 s played are less than the 10 s limit, so the preview carries all of them: 3000 * 16
  // samples.
  EXPECT_EQ(previews[0].samples.size(), 48000U);
  EXPECT_FALSE(previews[0].language);
  pc.clock.advance(1000ms);
  pc.tick();
  EXPECT_TRUE(pc.recognizer.transcriptions().empty()) << "a second preview while one is pending";

  // A preview before 2.5 s leaves the language open; its text shows under the HUD.
  pc.recognizer.reply(previews[0].session, "hello", true, "de");
  pc.tick();
  EXPECT_EQ(pc.hud->last()->preview, "hello");
  // The recording was at 1.9 s and is now at 2.7 s, past the 2.5 s from which a preview may fix
  // the language.
  pc.clock.advance(800ms);
  pc.tick();
  previews = pc.recognizer.transcriptions();
  ASSERT_EQ(previews.size(), 1U);
  // The "de" above answered a request made at 0.9 s, too early to count, so this request leaves
  // the language open again. The "fr" answers a request made at 2.7 s, and the final carries it.
  EXPECT_FALSE(previews[0].language);
  pc.recognizer.reply(previews[0].session, "hello there", true, "fr");
  pc.tick();

  pc.release(false);
  const auto finals = pc.recognizer.transcriptions();
  ASSERT_EQ(finals.size(), 1U);
  EXPECT_FALSE(finals[0].preview);
  EXPECT_EQ(finals[0].language, "fr") << "fixed by the preview of a recording 2.7 s old";
  EXPECT_EQ(pc.hud->last()->title, "Writing…");
  EXPECT_EQ(pc.hud->last()->body, "Turning speech into text");

  // "Writing…" steps every 250 ms while the final is pending.
  pc.clock.advance(249ms);
  // The step is counted from the release: 249 ms still show step 0, and one more millisecond shows
  // step 1.
  pc.tick();
  EXPECT_EQ(pc.hud->last()->tone, platform::HudTone::writing(0));
  pc.clock.advance(1ms);
  pc.tick();
  EXPECT_EQ(pc.hud->last()->tone, platform::HudTone::writing(1));

  pc.recognizer.reply(finals[0].session, "hello there world", false);
  pc.tick();
  // The mock injector recorded one text: the previews were shown on the HUD but not typed.
  EXPECT_EQ(pc.typed(), std::vector<std::string>{"hello there world"});
  EXPECT_TRUE(pc.hud->last()->hidden);
  // The preview went with the HUD: the next recording starts without it.
  pc.press(true, false);
  EXPECT_EQ(pc.hud->last()->preview, "");
}

TEST_F(DictationServiceTest, APressDuringARecordingOrARemoteRequestChangesNothing) {
  pc.build_with(MicrophoneComputer::This);
  pc.press(true, false);
  const std::size_t shown = pc.hud->size();
  pc.press(true, false);
  EXPECT_EQ(pc.hud->size(), shown);
  ASSERT_TRUE(pc.speak(1000ms));
  pc.release(false);
  auto finals = pc.recognizer.transcriptions();
  ASSERT_EQ(finals.size(), 1U);
  // Had the second press begun a recording of its own, its number would be one higher.
  EXPECT_EQ(finals[0].session, kStartMicros + 1);

  // The same rule for a request to the other computer: while one is open, a second press sends no
  // start. The release closes it, so the third press sends the second start.
  Computer mac{"Mac", clock};
  mac.build_with(MicrophoneComputer::Other, "Studio Mic");
  mac.press(true, true);
  mac.press(true, true);
  ASSERT_EQ(mac.sender.of<msg::DictationStart>().size(), 1U);
  mac.release(true);
  mac.press(true, true);
  const auto starts = mac.sender.of<msg::DictationStart>();
  ASSERT_EQ(starts.size(), 2U);
  EXPECT_EQ(starts[1].session, starts[0].session + 1) << "the ignored press took no number";
}

TEST_F(DictationServiceTest, ARecordingReaching60SecondsIsRecognisedAndTheLaterReleaseDoesNothing) {
  pc.build_with(MicrophoneComputer::This);
  pc.recognizer.requests();
  pc.press(true, false);
  ASSERT_TRUE(pc.speak(2000ms));
  // One millisecond short of the limit. The tick asks for a preview, which shows that the
  // recording is still running.
  pc.clock.advance(59'999ms);
  pc.tick();
  auto requests = pc.recognizer.transcriptions();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_TRUE(requests[0].preview);
  pc.clock.advance(1ms);
  pc.tick();
  // The worker closes the microphone; the pass after it submits the recording.
  pc.settle();
  requests = pc.recognizer.transcriptions();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_FALSE(requests[0].preview);
  EXPECT_EQ(pc.hud->last()->title, "Writing…");

  // The key is still held when the limit ends the recording, so its release comes later and must
  // not submit the recording again.
  pc.release(false);
  EXPECT_TRUE(pc.recognizer.transcriptions().empty());
  EXPECT_EQ(pc.hud->last()->title, "Writing…");
}

// Every way a local run fails, with the text the HUD and the settings window get.
TEST_F(DictationServiceTest, FailuresOfALocalRunShowTheirTextFor3Seconds) {
  // `prepare` builds the computer in the state that leads to the failure, and `run` performs the
  // key presses. `text` is the title and the body joined by a dash, the form in which the snapshot
  // keeps a failure.
  struct Case {
    std::string name;
    std::function<void(Computer&)> prepare;
    std::function<void(Computer&)> run;
    std::string text;
  };
  const auto press_speak_release = [](std::chrono::milliseconds length, float amplitude) {
    // Captures by value because the returned function is called after the arguments of this call
    // are gone.
    return [=](Computer& c) {
      c.press(true, false);
      (void)c.speak(length, amplitude);
      c.release(false);
    };
  };
  const std::string advice(kCheckMicrophoneAdvice);
  const std::vector<Case> cases{
      {"no microphone chosen", [](Computer& c) { c.build({}); }, press_speak_release(1000ms, 0.2F),
       "Choose a microphone first — Open Dictation in Velnor"},
      {"other microphone without a link", [](Computer& c) { c.build_with(MicrophoneComputer::Other); },
       press_speak_release(1000ms, 0.2F),
       "The other computer isn't connected — Its microphone is your dictation default"},
      {"model missing",
       [](Computer& c) {
         c.build(core::DictationConfig{.microphone = core::MicrophoneChoice{MicrophoneComputer::This, "Desk Mic"}});
       },
       press_speak_release(1000ms, 0.2F), "Speech model not downloaded on the PC — Download it in Velnor’s Dictation settings"},
      {"microphone gone", [](Computer& c) { c.build_with(MicrophoneComputer::This, "USB Mic"); },
       press_speak_release(1000ms, 0.2F), "Microphone unavailable — The microphone “USB Mic” is not connected."},
      {"released after 0.3 s", [](Computer& c) { c.build_with(MicrophoneComputer::This); },
       press_speak_release(300ms, 0.2F), "Hold the Dictate key while you speak" + advice},
      {"silence", [](Computer& c) { c.build_with(MicrophoneComputer::This); }, press_speak_release(1000ms, 0.001F),
       "Couldn't hear anything" + advice},
      {"no audio system",
       [](Computer& c) {
         // The backend has to go before the service is built, because build() decides then whether
         // to pass a microphone worker.
         c.audio = nullptr;
         c.build_with(MicrophoneComputer::This);
       },
       press_speak_release(1000ms, 0.2F), "Microphone unavailable — there is no audio system"},
      {"recogniser gone",
       [](Computer& c) {
         c.build_with(MicrophoneComputer::This);
         // Stopped after construction, so the service holds a handle whose other side is gone and
         // finds out when it submits the recording.
         c.recognizer.stop();
       },
       press_speak_release(1000ms, 0.2F), "the speech recognizer is not running"},
      {"recogniser error",
       [](Computer& c) { c.build_with(MicrophoneComputer::This); },
       [&](Computer& c) {
         // Makes a complete recording first. Its final request is then read to learn the session,
         // because a reply counts only for the session it names.
         press_speak_release(1000ms, 0.2F)(c);
         const auto finals = c.recognizer.transcriptions();
         ASSERT_EQ(finals.size(), 1U);
         c.recognizer.reply_error(finals[0].session, SpeechError(SpeechError::Kind::NoWords), false);
         c.tick();
       },
       "Couldn't make out any words" + advice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh computer, while the clock runs on from case to case. The 3 seconds
    // therefore have to count from the failure and not from a fixed time.
    Computer computer{"PC", clock};
    c.prepare(computer);
    computer.recognizer.requests();
    c.run(computer);
    // That case did submit a final request, which its own run step has already taken, so the claim
    // is made for the others only.
    if (c.name != "recogniser error") {
      EXPECT_TRUE(computer.recognizer.transcriptions().empty()) << "nothing is submitted";
    }
    const auto shown = computer.hud->last();
    ASSERT_TRUE(shown && !shown->hidden);
    EXPECT_EQ(tone_name(shown->tone), "error");
    // Puts title and body back together. A failure without a body is just its title, with no dash.
    EXPECT_EQ(shown->body.empty() ? shown->title : shown->title + " — " + shown->body, c.text);
    EXPECT_EQ(computer.slot.read().last_failure, c.text);
    EXPECT_TRUE(computer.sender.sent.empty());

    // Checks both sides of the limit: still shown after 2,999 ms and hidden after 3,000 ms.
    computer.clock.advance(2999ms);
    computer.tick();
    EXPECT_TRUE(computer.hud->showing());
    computer.clock.advance(1ms);
    computer.tick();
    EXPECT_TRUE(computer.hud->last()->hidden);
    // Idle again: a new press is taken.
    const std::size_t before = computer.hud->size();
    computer.press(true, false);
    EXPECT_GT(computer.hud->size(), before);
  }
}

TEST_F(DictationServiceTest, AnErrorHudReplacedByListeningIsNotHidden) {
  pc.build_with(MicrophoneComputer::This);
  pc.press(true, false);
  // Nothing was spoken, so the recording is too short and ends in the error checked next.
  pc.release(false);
  ASSERT_EQ(pc.hud->last()->title, "Hold the Dictate key while you speak");
  // The error appeared at 0 s and would hide at 3 s. Listening replaces it at 2 s, so the next
  // tick falls exactly on the old end time and the one after that at 8 s. Neither may hide the new
  // HUD.
  pc.clock.advance(2s);
  pc.press(true, false);
  pc.clock.advance(1s);
  pc.tick();
  pc.clock.advance(5s);
  pc.tick();
  EXPECT_FALSE(pc.hud->last()->hidden);
  EXPECT_EQ(pc.hud->last()->title, "Listening");
}

TEST_F(DictationServiceTest, LatePreviewAndFinalRepliesAreIgnored) {
  pc.build_with(MicrophoneComputer::This);
  pc.press(true, false);
  ASSERT_TRUE(pc.speak(1500ms));
  pc.clock.advance(1s);
  pc.tick();
  pc.release(false);
  const auto requests = pc.recognizer.transcriptions();
  // The tick at 1 s asked for the preview and the release for the final, both with the same
  // session.
  ASSERT_EQ(requests.size(), 2U);
  const std::uint64_t session = requests[0].session;

  // The recording has moved on to its final, so a preview of the right session comes too late. The
  // next reply names a session that does not exist here. Both leave the HUD as it was.
  pc.recognizer.reply(session, "late preview", true);
  pc.recognizer.reply(session + 5, "someone else's", false);
  pc.tick();
  EXPECT_EQ(pc.hud->last()->title, "Writing…");
  EXPECT_EQ(pc.hud->last()->preview, "");
  pc.recognizer.reply(session, "the text", false);
  // The reply before this one ends the session, so this one finds nothing to belong to, although
  // both are taken by the same tick.
  pc.recognizer.reply(session, "the text again", false);
  pc.tick();
  EXPECT_EQ(pc.typed(), std::vector<std::string>{"the text"});
}

TEST_F(DictationServiceTest, TypingFailuresAreShownButNotReported) {
  pc.build_with(MicrophoneComputer::This);
  // Runs one dictation from press to typing. The assertions inside end only this lambda and not
  // the test that calls it.
  const auto dictate = [&](std::string text) {
    pc.press(true, false);
    ASSERT_TRUE(pc.speak(1000ms));
    pc.release(false);
    const auto finals = pc.recognizer.transcriptions();
    ASSERT_EQ(finals.size(), 1U);
    pc.recognizer.reply(finals[0].session, std::move(text), false);
    pc.tick();
  };
  pc.recognizer.requests();
  pc.platform.set_desktop_available(false);
  dictate("secret");
  EXPECT_EQ(pc.hud->last()->title, "Couldn't type the text");
  EXPECT_EQ(pc.hud->last()->body, "The desktop is locked or showing a protected screen");
  EXPECT_TRUE(pc.typed().empty());

  pc.platform.set_desktop_available(true);
  // The desktop is available again, so this time the failure comes from the injector, and its own
  // message becomes the body.
  pc.platform.mock_injector().fail_next(platform::PlatformError::os("SendInput refused"));
  dictate("second");
  EXPECT_EQ(pc.hud->last()->title, "Couldn't type the text");
  EXPECT_EQ(pc.hud->last()->body, platform::PlatformError::os("SendInput refused").message());
  // A typing failure stays on the HUD. The snapshot still has no failure after two of them.
  EXPECT_EQ(pc.slot.read().last_failure, std::nullopt);
}

TEST_F(DictationServiceTest, ARecordingForThePeerSendsLevelsEvery90MsAndAFailureCutAtACharacterBoundary) {
  pc.build_with(MicrophoneComputer::This);
  pc.recognizer.requests();
  // With the pointer on the other computer and the link ready, the recording is made here for the
  // peer, which is told of the Listening phase at once.
  pc.press(false, true);
  ASSERT_EQ(pc.sender.of<msg::DictationStatus>().size(), 1U);
  ASSERT_TRUE(pc.speak(500ms));
  // Nine steps of 30 ms make 270 ms, which is three intervals of 90 ms and so three levels.
  for (int i = 0; i < 9; ++i) {
    pc.clock.advance(30ms);
    pc.tick(true);
  }
  EXPECT_EQ(pc.sender.of<msg::DictationLevel>().size(), 3U);
  EXPECT_FALSE(pc.hud->showing()) << "the HUD is on the other computer";

  // A recogniser text of 400 bytes of two-byte characters.
  std::string long_text;
  for (int i = 0; i < 200; ++i) long_text += "é";
  pc.release(true);
  const auto finals = pc.recognizer.transcriptions();
  ASSERT_EQ(finals.size(), 1U);
  pc.recognizer.reply_error(finals[0].session, SpeechError(SpeechError::Kind::Recognition, long_text), false);
  pc.tick(true);
  const auto statuses = pc.sender.of<msg::DictationStatus>();
  // Listening, writing and failed, in that order; the last one carries the reason.
  ASSERT_EQ(statuses.size(), 3U);
  const auto* failed = std::get_if<core::DictationPhase::Failed>(&statuses[2].phase.value);
  ASSERT_NE(failed, nullptr);
  const std::string whole = *pc.slot.read().last_failure;
  EXPECT_GT(whole.size(), 300U);
  // The two-byte characters end at odd offsets here: one ends at 299 and the next would end at
  // 301. The cut therefore falls at 299 and not at 300.
  EXPECT_EQ(failed->reason.size(), 300U - 1U) << "cut before the character that would cross 300 bytes";
  EXPECT_EQ(whole.substr(0, failed->reason.size()), failed->reason);
  EXPECT_TRUE(core::is_valid_utf8(failed->reason));
}

// ---- the microphone worker ----

// The microphone opens and closes on the worker: a key event and a pass of the runtime never wait
// for it, so a press may be released before any pass has seen the microphone open.
TEST_F(DictationServiceTest, AReleaseBeforeTheMicrophoneOpenedFinishesTheRecordingOnceItHas) {
  pc.build_with(MicrophoneComputer::This);
  // Lets the worker do the jobs left from construction, so that the run() below counts only the
  // opening of the microphone.
  pc.settle();
  pc.recognizer.requests();
  // Calls the service directly because press() would settle at once and open the microphone before
  // the release.
  pc.service->on_dictate_key(true, true, pc.context(), false);
  EXPECT_EQ(pc.hud->size(), 0U) << "Listening waits until the microphone is open";
  ASSERT_EQ(pc.worker->run(), 1U);
  // The worker has opened the microphone, but the service has not taken that outcome yet. What is
  // spoken in between must still be part of the recording.
  ASSERT_TRUE(pc.audio->play<float>(tone(1000ms)));
  pc.service->on_dictate_key(false, false, pc.context(), false);
  EXPECT_TRUE(pc.recognizer.transcriptions().empty());

  // The next pass finds the microphone open and the key already released: the worker closes it.
  pc.service->tick(pc.context(), false);
  EXPECT_TRUE(pc.hud->find("Listening"));
  EXPECT_TRUE(pc.recognizer.transcriptions().empty()) << "the recording is not back yet";
  // This job is the closing, which brings the recorded samples back. The service can submit the
  // final only after the tick that takes them.
  ASSERT_EQ(pc.worker->run(), 1U);
  EXPECT_FALSE(pc.audio->stream_alive());
  pc.service->tick(pc.context(), false);
  const auto finals = pc.recognizer.transcriptions();
  ASSERT_EQ(finals.size(), 1U);
  EXPECT_FALSE(finals[0].preview);
  // All 1000 ms are there, including what was spoken before the service knew that the microphone
  // was open.
  EXPECT_EQ(finals[0].samples.size(), 16000U);
  EXPECT_EQ(pc.hud->last()->title, "Writing…");
}

TEST_F(DictationServiceTest, EscapeBeforeTheMicrophoneOpenedClosesItWhenItDoes) {
  pc.build_with(MicrophoneComputer::This);
  pc.settle();
  pc.service->on_dictate_key(true, true, pc.context(), false);
  pc.service->cancel(pc.context());
  ASSERT_TRUE(pc.hud->last() && pc.hud->last()->hidden);
  // The opening was queued before the cancel and is not taken back. The service therefore has to
  // close the stream once it learns of it, or the microphone would stay open with nobody
  // recording.
  ASSERT_EQ(pc.worker->run(), 1U);
  EXPECT_TRUE(pc.audio->stream_alive()) << "the worker opened it all the same";
  // This takes the outcome of the opening and leads to the closing, which the settling below
  // brings to its end.
  pc.tick();
  pc.settle();
  EXPECT_FALSE(pc.audio->stream_alive());
  EXPECT_FALSE(pc.hud->find("Listening"));
  EXPECT_TRUE(pc.recognizer.transcriptions().empty());
  // Idle again.
  pc.press(true, false);
  EXPECT_TRUE(pc.hud->find("Listening"));
}

// A recording for the peer is dropped silently when the link goes, also while the worker still
// opens or closes its microphone.
TEST_F(DictationServiceTest, LinkLossDropsThePeersRecordingWhileItsMicrophoneOpensOrCloses) {
  pc.build_with(MicrophoneComputer::This);
  pc.settle();
  pc.service->set_peer_label("Mac");
  pc.recognizer.requests();
  // Built by hand because no second computer takes part: this test plays the peer that asks for a
  // recording.
  const msg::DictationStart start{
      .session = 7, .microphone = "Desk Mic", .model = DictationQuality::Balanced, .text_to_sender = true};

  pc.service->on_peer_message(start, pc.context());
  // The opening is still queued at this point. Settling opens the microphone and closes it again,
  // and the peer gets no status.
  pc.service->on_link_lost();
  pc.settle();
  EXPECT_FALSE(pc.audio->stream_alive());
  EXPECT_TRUE(pc.sender.sent.empty());

  // receive() settles, so this time the recording really starts and its Listening status goes out
  // before the link is lost.
  pc.receive(msg::DictationStart{start.session + 1, start.microphone, start.model, true});
  ASSERT_EQ(pc.sender.of<msg::DictationStatus>().size(), 1U);
  ASSERT_TRUE(pc.speak(1000ms));
  // Sent to the service without settling, so the closing is still queued when the link goes. The
  // samples that come back then belong to no recording and are not submitted.
  pc.service->on_peer_message(msg::DictationStop{start.session + 1, false}, pc.context());
  pc.service->on_link_lost();
  pc.settle();
  EXPECT_FALSE(pc.audio->stream_alive());
  EXPECT_EQ(pc.sender.sent.size(), 1U) << "nothing after Listening";
  EXPECT_TRUE(pc.recognizer.transcriptions().empty());
}

TEST_F(DictationServiceTest, AMicrophoneWorkerThatIsGoneFailsThePress) {
  pc.build_with(MicrophoneComputer::This);
  // The service already holds a handle to the worker, so it learns of the loss only when the press
  // needs the microphone.
  pc.worker->stop();
  pc.press(true, false);
  // The snapshot keeps title and body in one text, while the HUD shows them apart.
  EXPECT_EQ(pc.slot.read().last_failure, "Microphone unavailable — the microphone thread is not running");
  EXPECT_EQ(pc.hud->last()->title, "Microphone unavailable");
}

// ---- the inventory ----

TEST_F(DictationServiceTest, TheInventoryIsSentWhenItChangesAndAgainAfterANewSession) {
  pc.build({});
  pc.tick(true);
  ASSERT_EQ(pc.sender.of<msg::DictationInventory>().size(), 1U);

  pc.downloader->set_state(DictationQuality::Accurate, ModelState::downloading(41));
  // Half a second is enough for the next inventory step, which finds the changed state and sends
  // it.
  pc.clock.advance(500ms);
  pc.tick(true);
  pc.downloader->set_state(DictationQuality::Accurate, ModelState::downloading(42));
  // A whole second passes with the state at 42 %. Several inventory steps fall into it, but only
  // the first finds a change, so these ten ticks add one message and the total is 3.
  for (int i = 0; i < 10; ++i) {
    pc.clock.advance(100ms);
    pc.tick(true);
  }
  auto sent = pc.sender.of<msg::DictationInventory>();
  ASSERT_EQ(sent.size(), 3U);
  EXPECT_EQ(sent[1].models[1].second, ModelState::downloading(41));
  EXPECT_EQ(sent[2].models[1].second, ModelState::downloading(42));

  pc.service->on_link_lost();
  pc.service->set_peer_label("Mac");
  pc.tick(true);
  EXPECT_EQ(pc.sender.of<msg::DictationInventory>().size(), 4U) << "the next tick after a new session sends it";
  EXPECT_EQ(pc.slot.read().peer_label, "Mac");
}

TEST_F(DictationServiceTest, AMicrophoneNameTooLongForThePeerStaysOutOfTheInventoryButNotTheSnapshot) {
  // One byte over the limit for a name in a message. LinkedSender validates each inventory as
  // well, so what the service sends has to keep to the limits of the link.
  const std::string long_name(core::kMaxMicrophoneNameBytes + 1, 'm');
  // Added before the service is built, so the first listing already contains it.
  pc.audio->devices.push_back({long_name, platform::AudioInputConfig{1, 16000, platform::SampleFormat::F32}});
  pc.build({});
  pc.tick(true);

  const auto sent = pc.sender.of<msg::DictationInventory>();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].microphones, std::vector<std::string>{"Desk Mic"});
  EXPECT_EQ(pc.slot.read().microphones, (std::vector<std::string>{"Desk Mic", long_name}));
}

TEST_F(DictationServiceTest, AChosenModelThatBecomesReadyIsPreloadedOnce) {
  pc.build({});
  pc.tick();
  EXPECT_TRUE(pc.recognizer.requests().empty());
  // Both models become ready together, but only Balanced is chosen, by the default settings, and
  // so only Balanced may be preloaded.
  pc.make_ready(DictationQuality::Accurate);
  pc.make_ready(DictationQuality::Balanced);
  // The model is found ready on several passes in a row. Its preload belongs to the change to
  // ready, so it must not be repeated.
  for (int i = 0; i < 3; ++i) {
    pc.clock.advance(500ms);
    pc.tick();
  }
  const auto requests = pc.recognizer.requests();
  ASSERT_EQ(requests.size(), 1U) << "only the chosen model, once";
  EXPECT_EQ(std::get<Preload>(requests[0]).model, DictationQuality::Balanced);
}

TEST_F(DictationServiceTest, TheSnapshotCarriesDownloadProgressAndThePeersInventory) {
  pc.build({});
  pc.downloader->set_state(DictationQuality::Balanced, ModelState::downloading(17));
  pc.clock.advance(500ms);
  pc.tick(false);
  EXPECT_EQ(pc.slot.read().models[0].second, ModelState::downloading(17));

  pc.receive(msg::DictationInventory{.microphones = {"Studio Mic"},
                                     .models = {{DictationQuality::Balanced, ModelState::ready()},
                                                {DictationQuality::Accurate, ModelState::missing()}}});
  // No time passes after the message, so a peer's inventory reaches the snapshot without waiting
  // for the next inventory step.
  EXPECT_EQ(pc.slot.read().peer_microphones, std::vector<std::string>{"Studio Mic"});
  EXPECT_EQ(pc.slot.read().peer_models.size(), 2U);
  // What the peer offered is worth nothing without the link, so both lists are emptied at once and
  // no tick is needed.
  pc.service->on_link_lost();
  EXPECT_TRUE(pc.slot.read().peer_microphones.empty());
  EXPECT_TRUE(pc.slot.read().peer_models.empty());
}

TEST_F(DictationServiceTest, RequestsDownloadHereOrOnThePeerRefreshAndChoose) {
  pc.build({});
  // A download here starts on the downloader (whose threads this test refuses).
  pc.service->handle_request(DictationRequest{DictationRequest::DownloadModel{false, DictationQuality::Accurate}},
                             pc.context(), true);
  EXPECT_EQ(pc.slot.read().models[1].second, ModelState::failed(std::string(kDownloadNotStartedText)));
  EXPECT_TRUE(pc.sender.sent.empty());

  // Without a link the request for the peer is dropped: nothing is sent now, and it is not kept
  // for later either, since the next call leads to exactly one message.
  pc.service->handle_request(DictationRequest{DictationRequest::DownloadModel{true, DictationQuality::Accurate}},
                             pc.context(), false);
  EXPECT_TRUE(pc.sender.sent.empty());
  pc.service->handle_request(DictationRequest{DictationRequest::DownloadModel{true, DictationQuality::Accurate}},
                             pc.context(), true);
  EXPECT_EQ(pc.sender.of<msg::DictationPrepare>(),
            std::vector<msg::DictationPrepare>{msg::DictationPrepare{DictationQuality::Accurate}});

  // The device appears after the first listing, so the snapshot can show it only if the refresh
  // makes the worker list again.
  pc.audio->devices.push_back({"Headset", platform::AudioInputConfig{1, 16000, platform::SampleFormat::F32}});
  pc.service->handle_request(DictationRequest{DictationRequest::RefreshMicrophones{}}, pc.context(), true);
  pc.settle();
  EXPECT_EQ(pc.slot.read().microphones, (std::vector<std::string>{"Desk Mic", "Headset"}));

  // Choosing a ready model preloads it; choosing no microphone makes the next press fail.
  pc.make_ready(DictationQuality::Balanced);
  // Drained so that a preload seen below can only come from the choice.
  pc.recognizer.requests();
  pc.service->handle_request(
      DictationRequest{DictationRequest::Choose{core::DictationConfig{.microphone = std::nullopt,
                                                                      .model = DictationQuality::Balanced}}},
      pc.context(), true);
  const auto requests = pc.recognizer.requests();
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(std::get<Preload>(requests[0]).model, DictationQuality::Balanced);
  pc.press(true, true);
  EXPECT_EQ(pc.slot.read().last_failure, "Choose a microphone first — Open Dictation in Velnor");
}

TEST_F(DictationServiceTest, APeersPrepareStartsTheDownloadHere) {
  pc.build({});
  pc.receive(msg::DictationPrepare{DictationQuality::Balanced});
  // Threads are refused on this computer, so this failure shows that the peer's message did start
  // a download here.
  EXPECT_EQ(pc.slot.read().models[0].second, ModelState::failed(std::string(kDownloadNotStartedText)));
}

// ---- the snapshot slot ----

TEST(DictationSnapshotSlotTest, IsEmptyUntilPublishedAndKeepsTheLastValueAfterTheService) {
  test::FakeClock clock;
  Computer pc{"PC", clock};
  EXPECT_EQ(pc.slot.read(), DictationSnapshot{});
  pc.build({});
  // Publishes at once: no tick follows before the service is gone.
  pc.service->set_peer_label("Mac");
  // The slot belongs to the Computer and not to the service, so it can still be read afterwards.
  pc.service.reset();
  EXPECT_EQ(pc.slot.read().peer_label, "Mac");
  EXPECT_EQ(pc.slot.read().this_label, "PC");
}

TEST(DictationSnapshotSlotTest, AWriterThatFailsSpoilsTheSlot) {
  DictationSnapshotSlot slot;
  const auto labelled = [](std::string label) {
    DictationSnapshot snapshot;
    snapshot.this_label = std::move(label);
    return snapshot;
  };
  slot.publish([&] { return labelled("PC"); });
  // The snapshot is made inside publish(), so an exception can strike in the middle of it. It is
  // passed on to the caller, and the slot reads as an empty snapshot from then on, even after a
  // later publish that succeeds.
  EXPECT_THROW(slot.publish([]() -> DictationSnapshot { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_EQ(slot.read(), DictationSnapshot{});
  slot.publish([&] { return labelled("Mac"); });
  EXPECT_EQ(slot.read(), DictationSnapshot{});
}

// ---- two computers back to back ----

// Delivers everything the two computers sent so far, in order, both ways, until nothing is left.
void deliver(Computer& one, Computer& other) {
  // Repeats because a received message can cause an answer, which lands in an outbox that was
  // already emptied in this round.
  while (!one.sender.outbox.empty() || !other.sender.outbox.empty()) {
    for (auto* from : {&one, &other}) {
      Computer& to = from == &one ? other : one;
      while (!from->sender.outbox.empty()) {
        // Taken out of the queue before it is delivered, because receiving it can put new messages
        // into the outboxes.
        auto message = std::move(from->sender.outbox.front());
        from->sender.outbox.pop_front();
        to.receive(message);
      }
    }
  }
}

// The PC and the Mac wired through a link that checks every message and delivers in order.
class DictationPairTest : public ::testing::Test {
 protected:
  void pump() { deliver(pc, mac); }
  // Both computers tick before anything is delivered, so messages sent in the same step cross on
  // the way, as they can on a real link.
  void tick_both() {
    pc.tick(link_ready);
    mac.tick(link_ready);
    pump();
  }
  // Both services have to be built first. The tick exchanges the first inventories, and clearing
  // `sent` afterwards lets the tests compare message sequences from an empty start.
  void connect() {
    pc.service->set_peer_label("Mac");
    mac.service->set_peer_label("PC");
    tick_both();
    pc.sender.sent.clear();
    mac.sender.sent.clear();
  }
  // The PC's key held with the Mac's microphone: the Mac records a second of speech for the PC.
  void record_on_the_mac_for_the_pc() {
    // An ASSERT in this helper ends only the helper, so callers check HasFatalFailure() before
    // they go on.
    pc.build_with(MicrophoneComputer::Other, "Studio Mic");
    mac.build_with(MicrophoneComputer::This, "Studio Mic");
    connect();
    pc.press(true, true);
    pump();
    ASSERT_TRUE(mac.speak(1000ms));
  }
  // The final of the recording the computer runs: its session.
  std::uint64_t answer_final(Computer& recorder, std::string text) {
    // Answers the final but does not tick, so the recorder acts on it at its next tick. gtest
    // allows fatal assertions only in functions that return void, hence the EXPECT and the return
    // of 0 when there is no request.
    const auto finals = recorder.recognizer.transcriptions();
    EXPECT_EQ(finals.size(), 1U);
    if (finals.empty()) return 0;
    recorder.recognizer.reply(finals.back().session, std::move(text), false);
    return finals.back().session;
  }

  test::FakeClock clock{static_cast<std::int64_t>(kStartMicros)};
  Computer pc{"PC", clock, "Desk Mic"};
  Computer mac{"Mac", clock, "Studio Mic"};
  // What tick_both() reports to both services. A test that drops the link has to clear it as well
  // as call on_link_lost().
  bool link_ready = true;
};

// The routing table, for a press on the PC: the chosen microphone, where the pointer is and
// whether the link is ready decide who records, where the HUD shows and where the text is typed.
TEST_F(DictationPairTest, RoutingFollowsTheMicrophoneAndThePointer) {
  struct Row {
    std::string name;
    MicrophoneComputer microphone;
    bool pointer_here;
    bool link_ready;
    std::string recorder;  // "PC", "Mac" or ""
    std::string hud;       // where "Listening" shows
    std::string typed_on;  // "" for nowhere
  };
  const std::vector<Row> rows{
      {"own microphone, pointer here", MicrophoneComputer::This, true, true, "PC", "PC", "PC"},
      {"own microphone, no link", MicrophoneComputer::This, false, false, "PC", "PC", "PC"},
      {"own microphone, pointer there", MicrophoneComputer::This, false, true, "PC", "Mac", "Mac"},
      {"their microphone, pointer here", MicrophoneComputer::Other, true, true, "Mac", "PC", "PC"},
      {"their microphone, pointer there", MicrophoneComputer::Other, false, true, "Mac", "Mac", "Mac"},
      {"their microphone, no link", MicrophoneComputer::Other, true, false, "", "PC", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row gets its own pair, because the typed texts and the HUD logs add up. The pc and mac
    // of the fixture stay unused here.
    Computer pc_side{"PC", clock, "Desk Mic"};
    Computer mac_side{"Mac", clock, "Studio Mic"};
    // The name must belong to the computer that will record, since each side has only its own
    // device.
    pc_side.build_with(row.microphone, row.microphone == MicrophoneComputer::This ? "Desk Mic" : "Studio Mic");
    mac_side.build_with(MicrophoneComputer::This, "Studio Mic");
    pc_side.service->set_peer_label("Mac");
    mac_side.service->set_peer_label("PC");
    // The key is the PC's: with the pointer on the Mac, the PC's devices drive it there.
    mac_side.peer_input_here = !row.pointer_here && row.link_ready;
    pc_side.recognizer.requests();
    mac_side.recognizer.requests();

    pc_side.press(row.pointer_here, row.link_ready);
    deliver(pc_side, mac_side);
    // Null for the row in which nobody records; the steps that need a recorder are then skipped.
    Computer* recorder = row.recorder == "PC" ? &pc_side : row.recorder == "Mac" ? &mac_side : nullptr;
    if (recorder != nullptr) {
      ASSERT_TRUE(recorder->speak(1000ms));
    }
    pc_side.release(row.link_ready);
    deliver(pc_side, mac_side);
    if (recorder != nullptr) {
      const auto finals = recorder->recognizer.transcriptions();
      ASSERT_EQ(finals.size(), 1U);
      // The reply goes to whichever computer recorded. Where the text ends up depends only on the
      // route fixed at the press.
      recorder->recognizer.reply(finals[0].session, "routed", false);
      recorder->tick(row.link_ready);
      deliver(pc_side, mac_side);
    }
    Computer& hud_side = row.hud == "PC" ? pc_side : mac_side;
    Computer& other_side = row.hud == "PC" ? mac_side : pc_side;
    // Only the row without a link expects no typing. It shows an error in place of Listening, so
    // the checks after this block do not apply to it.
    if (row.typed_on.empty()) {
      EXPECT_EQ(hud_side.hud->last()->title, "The other computer isn't connected");
      EXPECT_TRUE(pc_side.typed().empty());
      EXPECT_TRUE(mac_side.typed().empty());
      continue;
    }
    EXPECT_TRUE(hud_side.hud->find("Listening")) << "HUD on " << row.hud;
    // Listening must appear on one side only, whichever computer records.
    EXPECT_FALSE(other_side.hud->find("Listening"));
    EXPECT_EQ((row.typed_on == "PC" ? pc_side : mac_side).typed(), std::vector<std::string>{"routed"});
    EXPECT_TRUE((row.typed_on == "PC" ? mac_side : pc_side).typed().empty());
  }
}

TEST_F(DictationPairTest, TheirMicrophoneWithTheTextComingBackRunsThePartsMessageSequence) {
  pc.build_with(MicrophoneComputer::Other, "Studio Mic");
  mac.build_with(MicrophoneComputer::This, "Studio Mic");
  connect();

  pc.press(true, true);
  // Checked before anything is delivered: the PC shows Listening as soon as its request is sent,
  // without waiting for the Mac.
  EXPECT_EQ(pc.hud->last()->title, "Listening");
  EXPECT_EQ(pc.hud->last()->body, "Using the Mac microphone · release to type here");
  pump();
  ASSERT_TRUE(mac.speak(2000ms));
  // Ten steps of 100 ms make one second. That passes the 0.9 s at which a preview is due, and each
  // step is longer than the 90 ms between two levels.
  for (int i = 0; i < 10; ++i) {
    clock.advance(100ms);
    tick_both();
  }
  const auto previews = mac.recognizer.transcriptions();
  ASSERT_EQ(previews.size(), 1U);
  mac.recognizer.reply(previews[0].session, "so far", true);
  tick_both();
  EXPECT_EQ(pc.hud->last()->preview, "so far");
  EXPECT_FALSE(mac.hud->showing());

  pc.release(true);
  pump();
  EXPECT_EQ(pc.hud->last()->title, "Writing…");
  // The preview stays while the final is awaited.
  EXPECT_EQ(pc.hud->last()->preview, "so far");
  answer_final(mac, "the whole sentence");
  tick_both();
  EXPECT_EQ(pc.typed(), std::vector<std::string>{"the whole sentence"});
  EXPECT_TRUE(pc.hud->last()->hidden);
  EXPECT_TRUE(mac.typed().empty());

  EXPECT_EQ(pc.sender.kinds(), (std::vector<std::string>{"dictation_start", "dictation_stop"}));
  // Listening, the preview, writing and the text. No done status follows, so it is the text that
  // ends the session on the PC and hides its HUD.
  EXPECT_EQ(mac.sender.kinds(), (std::vector<std::string>{"dictation_status", "dictation_preview", "dictation_status",
                                                          "dictation_text"}));
  EXPECT_GE(mac.sender.of<msg::DictationLevel>().size(), 5U);
  const auto start = pc.sender.of<msg::DictationStart>().at(0);
  EXPECT_EQ(start.microphone, "Studio Mic");
  EXPECT_TRUE(start.text_to_sender);
  EXPECT_EQ(pc.sender.of<msg::DictationStop>().at(0), (msg::DictationStop{start.session, false}));
}

TEST_F(DictationPairTest, EscapeOnTheRequesterDiscardsTheRecordingOnThePeer) {
  record_on_the_mac_for_the_pc();
  if (HasFatalFailure()) return;
  // Sends the same kind of message as a release, with its cancel flag set. The PC hides its HUD at
  // once and does not wait for an answer.
  pc.cancel();
  EXPECT_TRUE(pc.hud->last()->hidden);
  pump();
  EXPECT_TRUE(mac.recognizer.transcriptions().empty());
  EXPECT_EQ(pc.sender.kinds(), (std::vector<std::string>{"dictation_start", "dictation_stop"}));
  EXPECT_TRUE(pc.sender.of<msg::DictationStop>().at(0).cancel);
  const auto statuses = mac.sender.of<msg::DictationStatus>();
  // Listening and then done, with no writing between them, since nothing was submitted for
  // recognition.
  ASSERT_EQ(statuses.size(), 2U);
  EXPECT_EQ(statuses[1].phase, core::DictationPhase::done());
  // The PC takes a new press.
  pc.press(true, true);
  EXPECT_EQ(pc.sender.of<msg::DictationStart>().size(), 2U);
}

TEST_F(DictationPairTest, AFailureOnTheRecorderIsShownOnTheRequester) {
  pc.build_with(MicrophoneComputer::Other, "Studio Mic");
  // A microphone is chosen but no model file is written, so the Mac fails on the request.
  mac.build(core::DictationConfig{.microphone = core::MicrophoneChoice{MicrophoneComputer::This, "Studio Mic"}});
  connect();
  pc.press(true, true);
  pump();
  // The recorder writes the text and therefore names itself. The requester shows and stores the
  // same words, so they stay correct on both screens.
  const std::string text = "Speech model not downloaded on the Mac — Download it in Velnor’s Dictation settings";
  EXPECT_EQ(pc.hud->last()->title, "Speech model not downloaded on the Mac");
  EXPECT_EQ(pc.slot.read().last_failure, text);
  EXPECT_EQ(mac.slot.read().last_failure, text);
  EXPECT_FALSE(mac.hud->showing());
  // The request ended with the failure: the release sends nothing and a new press is taken.
  pc.release(true);
  EXPECT_EQ(pc.sender.kinds(), std::vector<std::string>{"dictation_start"});
  pc.press(true, true);
  EXPECT_EQ(pc.sender.of<msg::DictationStart>().size(), 2U);
}

TEST_F(DictationPairTest, TheirMicrophoneWithThePointerThereRecordsAndTypesThere) {
  pc.build_with(MicrophoneComputer::Other, "Studio Mic");
  mac.build_with(MicrophoneComputer::This, "Studio Mic");
  connect();
  // The pointer is on the Mac, so the start does not ask for the text back and the Mac handles the
  // rest alone.
  pc.press(false, true);
  pump();
  EXPECT_EQ(mac.hud->last()->body, "Release the key to type here");
  ASSERT_TRUE(mac.speak(1000ms));
  pc.release(true);
  pump();
  EXPECT_EQ(mac.hud->last()->title, "Writing…");
  answer_final(mac, "typed there");
  tick_both();
  EXPECT_EQ(mac.typed(), std::vector<std::string>{"typed there"});
  EXPECT_EQ(pc.hud->size(), 0U) << "the PC shows nothing";
  EXPECT_EQ(pc.sender.kinds(), (std::vector<std::string>{"dictation_start", "dictation_stop"}));
  // The Mac shows and types everything itself, so it has nothing to report. Levels are not counted
  // by kinds().
  EXPECT_TRUE(mac.sender.kinds().empty());
  EXPECT_FALSE(pc.sender.of<msg::DictationStart>().at(0).text_to_sender);
}

TEST_F(DictationPairTest, OwnMicrophoneWithThePointerThereSendsPhasesLevelsAndText) {
  pc.build_with(MicrophoneComputer::This, "Desk Mic");
  // The Mac has no microphone chosen and no model. Showing the HUD and typing the text for the PC
  // need neither.
  mac.build({});
  connect();
  // The Mac never asked for this text. It types it only because the PC's devices drive the pointer
  // there.
  mac.peer_input_here = true;
  pc.press(false, true);
  pump();
  EXPECT_EQ(mac.hud->last()->body, "Using the PC microphone · release to type here");
  ASSERT_TRUE(pc.speak(1000ms));
  // More than the 90 ms between two levels, so the tick sends one for the Mac to draw.
  clock.advance(100ms);
  tick_both();
  EXPECT_GT(mac.hud->last()->tone.level(), 0);
  pc.release(true);
  pump();
  EXPECT_EQ(mac.hud->last()->title, "Writing…");
  answer_final(pc, "from the PC");
  tick_both();
  EXPECT_EQ(mac.typed(), std::vector<std::string>{"from the PC"});
  EXPECT_EQ(pc.sender.kinds(), (std::vector<std::string>{"dictation_status", "dictation_status", "dictation_text"}));
}

TEST_F(DictationPairTest, RemoteHudEdgeCases) {
  pc.build_with(MicrophoneComputer::Other, "Studio Mic");
  mac.build_with(MicrophoneComputer::This, "Studio Mic");
  connect();
  pc.press(true, true);
  pump();
  const std::uint64_t session = pc.sender.of<msg::DictationStart>().at(0).session;

  // A level 30 ms after the last redraw is kept but not drawn; the next redraw shows it.
  clock.advance(60ms);
  pc.receive(msg::DictationLevel{session, 40});
  // Counted after the level at 60 ms was drawn. The level at 90 ms comes only 30 ms later, so the
  // count must not change.
  const std::size_t drawn = pc.hud->size();
  clock.advance(30ms);
  pc.receive(msg::DictationLevel{session, 70});
  EXPECT_EQ(pc.hud->size(), drawn);
  // A preview is drawn at once, whatever the time since the last redraw, and takes the stored
  // level of 70 with it.
  pc.receive(msg::DictationPreview{session, "words"});
  EXPECT_EQ(pc.hud->last()->tone, platform::HudTone::listening(70));
  // Levels and previews of another session are ignored.
  clock.advance(100ms);
  pc.receive(msg::DictationLevel{session + 1, 10});
  pc.receive(msg::DictationPreview{session + 1, "other"});
  // The one redraw since the count was the preview with the level of 70. Enough time has passed
  // for another, so it is the foreign session that keeps these two messages out.
  EXPECT_EQ(pc.hud->size(), drawn + 1);

  // A failure for another session clears the HUD and shows the error, but the request stays.
  pc.receive(msg::DictationStatus{session + 1, core::DictationPhase::failed("Something broke — Try again")});
  EXPECT_EQ(pc.hud->last()->title, "Something broke");
  // The session is the right one, but its HUD has been replaced by the error, and a preview does
  // not bring it back.
  pc.receive(msg::DictationPreview{session, "no HUD any more"});
  EXPECT_EQ(pc.hud->last()->title, "Something broke");
  pc.press(true, true);
  EXPECT_EQ(pc.sender.of<msg::DictationStart>().size(), 1U) << "the request still holds";
  // The request outlived its HUD, so the release still has to stop the recording on the Mac.
  pc.release(true);
  EXPECT_EQ(pc.sender.of<msg::DictationStop>().size(), 1U);

  // A text the PC did not ask for is typed only while the Mac's devices drive the pointer here,
  // HUD or not.
  pc.receive(msg::DictationText{999, "unasked"});
  EXPECT_TRUE(pc.typed().empty());
  pc.peer_input_here = true;
  pc.receive(msg::DictationText{999, "unasked"});
  EXPECT_EQ(pc.typed(), std::vector<std::string>{"unasked"});
}

// A paired peer types on this computer only what this computer asked it to record, each session
// once and only until it ended, unless the peer's own devices drive the pointer here (its keys
// could type the text then). Everything else is dropped with a debug record.
TEST_F(DictationPairTest, OnlyATextThisComputerAskedForIsTyped) {
  pc.build_with(MicrophoneComputer::Other, "Studio Mic");
  mac.build_with(MicrophoneComputer::This, "Studio Mic");
  connect();
  // Captures from Debug upwards, because the records of dropped texts are written at that level.
  core::log::ScopedCapture log(core::log::Level::Debug);

  // Asked for with the text coming back here, before and after the release.
  pc.press(true, true);
  const std::uint64_t first = pc.sender.of<msg::DictationStart>().at(0).session;
  pc.release(true);
  pc.receive(msg::DictationText{first, "asked"});
  // The first text ended the session, so a repeat of it counts as unasked. This is the first of
  // the five drops counted below.
  pc.receive(msg::DictationText{first, "again"});
  EXPECT_EQ(pc.typed(), std::vector<std::string>{"asked"});

  // Ended by the recorder, or cancelled here: its text no longer counts.
  clock.advance(1s);
  pc.press(true, true);
  const std::uint64_t second = pc.sender.of<msg::DictationStart>().at(1).session;
  pc.release(true);
  // The recorder reports the end before any text came, which closes the session just as a text
  // would.
  pc.receive(msg::DictationStatus{second, core::DictationPhase::done()});
  pc.receive(msg::DictationText{second, "after its end"});
  clock.advance(1s);
  pc.press(true, true);
  const std::uint64_t third = pc.sender.of<msg::DictationStart>().at(2).session;
  pc.service->cancel(pc.context());
  pc.receive(msg::DictationText{third, "after a cancel"});

  // Never asked for, or asked to be typed on the peer.
  pc.receive(msg::DictationText{third + 1000, std::string(16384, 'x')});
  clock.advance(1s);
  pc.press(false, true);
  const std::uint64_t on_the_mac = pc.sender.of<msg::DictationStart>().at(3).session;
  pc.release(true);
  // This session was requested by the PC, but for typing on the Mac, so a text for it must not be
  // typed here.
  pc.receive(msg::DictationText{on_the_mac, "typed on the Mac"});

  EXPECT_EQ(pc.typed(), std::vector<std::string>{"asked"});
  // The five are the repeated text, the one after the end, the one after the cancel, the one for a
  // session that never existed and the one meant for the Mac.
  EXPECT_EQ(log.sink().count("dropped a dictation text this computer did not ask for"), 5U);

  // A request still open when the link drops is forgotten with it.
  clock.advance(1s);
  pc.press(true, true);
  const std::uint64_t lost = pc.sender.of<msg::DictationStart>().at(4).session;
  // No stop and no text came before the loss, so the request was still open. Its number must not
  // let a text in after a reconnect.
  pc.service->on_link_lost();
  pc.receive(msg::DictationText{lost, "after the link dropped"});
  EXPECT_EQ(pc.typed(), std::vector<std::string>{"asked"});
}

TEST_F(DictationPairTest, TwoComputersRecordingForEachOtherStopOnlyTheirOwnRequests) {
  pc.build_with(MicrophoneComputer::Other, "Studio Mic");
  mac.build_with(MicrophoneComputer::Other, "Desk Mic");
  connect();
  // Both press before anything is delivered, so the requests cross and each computer is requester
  // and recorder at once. The two services number their sessions from one shared clock, so the
  // numbers can be equal, and a stop has to be matched by who asked as well.
  pc.press(true, true);
  mac.press(true, true);
  pump();
  ASSERT_TRUE(pc.speak(1000ms));
  ASSERT_TRUE(mac.speak(1000ms));

  pc.release(true);
  pump();
  // The PC's release stopped its request: the Mac finished the PC's recording, not its own.
  EXPECT_EQ(mac.recognizer.transcriptions().size(), 1U);
  EXPECT_TRUE(pc.recognizer.transcriptions().empty());
  // The Mac's release ends the recording on the PC, which has gone on unharmed since the PC's own
  // release.
  mac.release(true);
  pump();
  EXPECT_EQ(pc.recognizer.transcriptions().size(), 1U);
  const auto pc_stops = pc.sender.of<msg::DictationStop>();
  const auto mac_stops = mac.sender.of<msg::DictationStop>();
  ASSERT_EQ(pc_stops.size(), 1U);
  ASSERT_EQ(mac_stops.size(), 1U);
  EXPECT_EQ(pc_stops[0].session, pc.sender.of<msg::DictationStart>().at(0).session);
  EXPECT_EQ(mac_stops[0].session, mac.sender.of<msg::DictationStart>().at(0).session);
}

TEST_F(DictationPairTest, LinkLossWhileTheTextWasToComeBackShowsConnectionLost) {
  record_on_the_mac_for_the_pc();
  if (HasFatalFailure()) return;
  // Taken while the recording runs, to show later that the Mac sent nothing more.
  const std::size_t mac_sent = mac.sender.sent.size();

  pc.service->on_link_lost();
  mac.service->on_link_lost();
  // Keeps the later tick_both() from telling the services that the link is ready again.
  link_ready = false;
  EXPECT_EQ(pc.hud->last()->title, "Connection lost");
  EXPECT_EQ(pc.hud->last()->body, "The other computer disconnected");
  EXPECT_FALSE(mac.hud->showing());
  // Connection lost is an error like the others and hides after 3 seconds. The same tick settles
  // the Mac, whose worker then closes the microphone.
  clock.advance(3s);
  tick_both();
  EXPECT_TRUE(pc.hud->last()->hidden);
  EXPECT_EQ(mac.sender.sent.size(), mac_sent) << "the recorder drops its work silently";
  EXPECT_TRUE(mac.recognizer.transcriptions().empty());
  EXPECT_FALSE(mac.audio->stream_alive());
}

TEST_F(DictationPairTest, LinkLossWhileThePeerTranscribesHidesWritingWithoutAMessage) {
  record_on_the_mac_for_the_pc();
  if (HasFatalFailure()) return;
  pc.release(true);
  pump();
  ASSERT_EQ(pc.hud->last()->title, "Writing…");
  const std::size_t mac_sent = mac.sender.sent.size();

  pc.service->on_link_lost();
  mac.service->on_link_lost();
  // The release had already turned the HUD to Writing. In that phase the loss only hides it, while
  // during Listening it is reported as an error.
  EXPECT_TRUE(pc.hud->last()->hidden);
  // The recogniser knows nothing of the link and still answers. The Mac dropped the session with
  // the link, so the tick finds no owner for the text: it is neither sent nor typed.
  answer_final(mac, "too late");
  mac.tick(false);
  EXPECT_EQ(mac.sender.sent.size(), mac_sent);
  EXPECT_TRUE(mac.typed().empty());
  EXPECT_FALSE(mac.hud->showing());
}

}  // namespace
}  // namespace brindlepot::app
