// Dictation between two complete runtimes on loopback: the Dictate key pressed on one computer
// records with the other computer's microphone, which recognises the speech with whisper.cpp and
// sends the text back to be typed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/dictation/speech_dictation_service.h"
#include "app/paths/config_folder.h"
#include "support/dictation_fakes.h"
#include "support/fake_audio_backend.h"
#include "support/runtime_pair.h"
#include "support/wav_file.h"

namespace brindlepot::app {
namespace {

using namespace std::chrono_literals;
using core::DictationQuality;

std::filesystem::path fixture_dir() { return VELNOR_SPEECH_FIXTURE_DIR; }

TEST(DictationRuntimePair, TheKeyOnOneComputerRecordsWithTheOthersMicrophoneAndTypesItsText) {
  const auto model = fixture_dir() / "weightless-tiny.bin";
  const auto speech = test::read_wav_mono16(fixture_dir() / "speech-48000.wav");
  ASSERT_TRUE(speech.has_value());
  // The weightless model stands in for the Balanced one: the repository describes its length,
  // which is all that makes a model Ready.
  const ModelFileFacts facts{std::filesystem::file_size(model), std::string(64, '0')};
  const ModelRepository repository{"https://127.0.0.1/", facts, facts};

  test::RuntimePair pair;
  auto a_hud = std::make_shared<test::HudLog>();
  auto b_hud = std::make_shared<test::HudLog>();
  auto a_microphones = std::make_shared<test::FakeAudioBackend>();
  auto b_microphones = std::make_shared<test::FakeAudioBackend>();
  b_microphones->devices.push_back({"Lab Mic", platform::AudioInputConfig{1, speech->sample_rate, platform::SampleFormat::F32}});
  const auto factory = [&](std::shared_ptr<platform::AudioBackend> audio, test::HudLog& hud) {
    SpeechDictationOptions options;
    options.audio = std::move(audio);
    options.repository = repository;
    options.draw_hud = hud.drawer();
    return speech_dictation_service_factory(std::move(options));
  };
  pair.a.make_dictation = factory(a_microphones, *a_hud);
  pair.b.make_dictation = factory(b_microphones, *b_hud);

  // A's Dictate key is F5 and its dictation uses B's microphone; A's choice is the newer one, so
  // B takes it over when the session starts.
  pair.a.settings.keyboard.enabled = true;
  pair.a.settings.keyboard.slots[4].action = core::KeyboardAction::Dictate;
  pair.a.settings.dictation = {.microphone = core::MicrophoneChoice{core::MicrophoneComputer::Other, "Lab Mic"},
                               .model = DictationQuality::Balanced};
  pair.a.settings.shared_revision = 2;
  pair.b.settings.shared_revision = 1;
  for (auto* side : {&pair.a, &pair.b}) {
    auto path = model_file_name(side->folder, DictationQuality::Balanced);
    ASSERT_TRUE(path.has_value());
    std::filesystem::create_directories(path->parent_path());
    std::filesystem::copy_file(model, *path);
  }

  ASSERT_EQ(pair.start(), std::nullopt);
  // Connected, the input source agreed (A, the controller, holds the pointer) and B's inventory
  // has reached A.
  ASSERT_TRUE(pair.run_until(
      [&] {
        return pair.a.control() == core::ControlState::Local &&
               pair.a.dictation_snapshot.read().peer_microphones == std::vector<std::string>{"Lab Mic"};
      },
      60s));

  pair.a.mock->mock_capture().press(core::KeyCode::F5);
  ASSERT_TRUE(pair.run_until([&] { return b_microphones->stream_alive(); }, 30s)) << "B never opened its microphone";
  EXPECT_TRUE(a_hud->find("Listening")) << "A shows B's recording";
  ASSERT_TRUE(b_microphones->play<float>(speech->samples));
  pair.a.mock->mock_capture().release(core::KeyCode::F5);

  // Typed on A, or the recogniser's failure shown on A's HUD: the weightless model may hear no
  // words. A recognition takes a while on a busy machine.
  const auto typed_on_a = [&] {
    for (const auto& call : pair.a.mock->mock_injector().calls()) {
      if (std::holds_alternative<platform::TypeTextCall>(call)) return true;
    }
    return false;
  };
  const auto failure_on_a = [&] {
    const auto last = a_hud->last();
    return last && !last->hidden && last->tone == platform::HudTone::error();
  };
  ASSERT_TRUE(pair.run_until([&] { return typed_on_a() || failure_on_a(); }, std::chrono::minutes(8)));
  EXPECT_FALSE(b_microphones->stream_alive());
  EXPECT_TRUE(a_hud->find("Writing…"));
  if (failure_on_a()) {
    EXPECT_EQ(a_hud->last()->title, "Couldn't make out any words");
    EXPECT_EQ(pair.a.dictation_snapshot.read().last_failure,
              "Couldn't make out any words — Check the microphone in Velnor’s Dictation settings");
  }
  // Nothing of it showed or was typed on B.
  EXPECT_FALSE(b_hud->find("Listening"));
  for (const auto& call : pair.b.mock->mock_injector().calls()) {
    EXPECT_FALSE(std::holds_alternative<platform::TypeTextCall>(call));
  }
}

}  // namespace
}  // namespace brindlepot::app
