// A data callback that faults while it holds the recording's lock. The fault is a real one: this
// program's allocator refuses, on the thread that plays the audio, the allocation the buffer needs
// once the ten seconds reserved for it are full. It is its own program so that no other test runs
// with this allocator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "app/dictation/microphone_capture.h"
#include "support/fake_audio_backend.h"

namespace {
thread_local bool t_refuse_allocations = false;
}  // namespace

// The pair below is one allocator; the compiler cannot see that its delete matches its new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (t_refuse_allocations) throw std::bad_alloc();
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace brindlepot::app {
namespace {

TEST(CaptureFault, AllocationFailureInTheCallbackFailsTheRecording) {
  auto backend = std::make_shared<test::FakeAudioBackend>();
  // 100 Hz: ten seconds reserved are 1,000 samples; the 1,001st needs memory.
  backend->devices = {{"Mic", platform::AudioInputConfig{1, 100, platform::SampleFormat::F32}}};
  auto capture = MicrophoneCapture::start(backend, "Mic", core::system_thread_spawner());
  ASSERT_TRUE(capture) << capture.error();

  const std::vector<float> ten_seconds(1000, 0.5F);
  ASSERT_TRUE(backend->play(ten_seconds));
  EXPECT_EQ(capture->snapshot().samples.size(), 1000U) << "the reserved room took them without allocating";
  const std::uint8_t level = capture->level();

  const std::vector<float> more(10, 1.0F);
  t_refuse_allocations = true;
  const bool played = backend->play(more);
  t_refuse_allocations = false;
  ASSERT_TRUE(played) << "the fault stayed inside the callback";

  EXPECT_EQ(capture->snapshot(), (Recording{{}, 16000}));
  ASSERT_TRUE(backend->play(more));
  EXPECT_EQ(capture->level(), level) << "a failed buffer is not touched, the level neither";
  const auto finished = std::move(*capture).finish();
  ASSERT_FALSE(finished);
  EXPECT_EQ(finished.error().message(), "recording failed");
}

}  // namespace
}  // namespace brindlepot::app
