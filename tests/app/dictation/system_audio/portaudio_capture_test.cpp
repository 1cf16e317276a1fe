// The PortAudio backend on a computer without microphones.
#include <gtest/gtest.h>

#include <string>

#include "app/dictation/microphone_capture.h"
#include "core/base/log.h"
#include "platform/portaudio_backend.h"

namespace brindlepot::app {
namespace {

// What the system offers: on a machine without a sound card neither ALSA nor Wine's audio has a
// capture device, and the capture then names the device that is not there.
TEST(PortAudioCapture, WithoutMicrophonesTheListIsEmptyAndTheDeviceIsNotConnected) {
  auto backend = std::make_shared<platform::PortAudioBackend>();
  const auto names = list_microphones(*backend);
  if (!names.empty()) GTEST_SKIP() << "capture devices found: " << ::testing::PrintToString(names);
  const auto capture = MicrophoneCapture::start(backend, "Velnor Test Mic", core::system_thread_spawner());
  ASSERT_FALSE(capture);
  EXPECT_EQ(capture.error().message(), "The microphone \u201CVelnor Test Mic\u201D is not connected.");
}

// Each listing starts the audio library again; natively ALSA and JACK then report every device
// they probe and do not find. Those reports belong in the log, at debug level, not on standard
// error, where they would bury the program's own lines.
TEST(PortAudioCapture, TheAudioLibrariesReportsGoToTheDebugLogNotStandardError) {
  auto backend = std::make_shared<platform::PortAudioBackend>();
  core::log::ScopedCapture log(core::log::Level::Debug);
  ::testing::internal::CaptureStderr();
  const auto first = list_microphones(*backend);
  const auto second = list_microphones(*backend);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("jack server"), std::string::npos) << printed;
#if defined(__linux__)
  // Without a sound card ALSA always has something to say.
  if (first.empty() && second.empty()) {
    EXPECT_GT(log.sink().count("ALSA message"), 0U);
  }
#endif
}

}  // namespace
}  // namespace brindlepot::app
