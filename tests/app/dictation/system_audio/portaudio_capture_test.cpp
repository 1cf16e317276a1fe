// The PortAudio backend on a computer without microphones.
#include <gtest/gtest.h>

#include <string>

#include "app/dictation/microphone_capture.h"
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

}  // namespace
}  // namespace brindlepot::app
