// The PortAudio backend under a real capture with no sound card: the ALSA configuration named by
// ALSA_CONFIG_PATH (set for this program by CTest, see tests/CMakeLists.txt) makes ALSA's "file"
// plugin play a recorded sentence as the default capture device. Natively PortAudio reads it
// through ALSA; under Wine through WASAPI, over Wine's ALSA driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dictation/microphone_capture.h"
#include "platform/portaudio_backend.h"
#include "support/eventually.h"
#include "support/fake_audio_backend.h"

namespace brindlepot::app {
namespace {

const std::filesystem::path kSpeech = VELNOR_SPEECH_DIR;

TEST(FileDeviceCapture, SpeechComesBackSampleExact) {
  const auto spoken = test::read_raw_samples<std::int16_t>(kSpeech / "speech_48000_mono_i16.raw");
  ASSERT_GT(spoken.size(), 48000U);
  std::vector<float> expected(spoken.size());
  std::ranges::transform(spoken, expected.begin(), [](std::int16_t s) { return static_cast<float>(s) / 32768.0F; });

  auto backend = std::make_shared<platform::PortAudioBackend>();
  const auto names = list_microphones(*backend);
  // ALSA names the device "default"; Wine's endpoint for it is "In: default".
  const auto found = std::ranges::find_if(names, [](const std::string& name) { return name.ends_with("default"); });
  ASSERT_NE(found, names.end()) << ::testing::PrintToString(names);

  auto capture = MicrophoneCapture::start(backend, *found, core::system_thread_spawner());
  ASSERT_TRUE(capture) << capture.error();
  EXPECT_EQ(capture->snapshot().sample_rate, 48000U);
  ASSERT_TRUE(test::eventually([&] { return capture->snapshot().samples.size() >= expected.size(); },
                               std::chrono::seconds(60)))
      << capture->snapshot().samples.size();
  const Recording recording = capture->snapshot();

  // Wine's driver reads the device before the stream starts and drops what came before; the
  // recording then begins a little into the sentence, and from there on every sample is exact.
  const std::size_t probe = 64;
  std::size_t offset = 0;
  while (offset + probe < expected.size() / 10 &&
         !std::equal(recording.samples.begin(), recording.samples.begin() + probe, expected.begin() + offset)) {
    ++offset;
  }
  ASSERT_LT(offset + probe, expected.size() / 10) << "the recording does not start within the sentence's first tenth";
  const std::size_t compared = expected.size() - offset;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < compared; ++i) {
    if (recording.samples[i] != expected[offset + i]) ++differing;
  }
  EXPECT_EQ(differing, 0U) << "of " << compared << " samples, starting " << offset << " into the sentence";

  const auto finished = std::move(*capture).finish();
  ASSERT_TRUE(finished) << finished.error();
  EXPECT_GE(finished->size(), compared / 3);
}

}  // namespace
}  // namespace brindlepot::app
