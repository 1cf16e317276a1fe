/*
 * Tests microphone recording from device listing to the finished 16 kHz samples, using a scripted
 * audio backend in place of a sound card. The callback tests feed sample blocks straight into
 * capture_callback and inspect the shared buffer and level. The others go through
 * MicrophoneCapture: start() opens the device on a thread, play() pushes audio through the stream,
 * snapshot() shows it at the device's rate, and finish() stops the stream and resamples. Float
 * results are mostly compared for exact equality, so a change in the order of the arithmetic can
 * break them.
 */
#include "app/dictation/microphone_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/dictation/resample.h"
#include "core/base/log.h"
#include "support/fake_audio_backend.h"

namespace brindlepot::app {
namespace {

using platform::AudioInputConfig;
using platform::SampleFormat;
using test::FakeAudioBackend;

const std::filesystem::path kSpeech = VELNOR_SPEECH_DIR;

// Gives a success a text of its own, so that a start that should have failed shows up as a plain
// mismatch instead of a read of an error that is not there.
std::string message_of(const std::expected<MicrophoneCapture, AppError>& started) {
  return started ? std::string("started") : started.error().message();
}

// ---------------------------------------------------------------- listing

TEST(ListMicrophones, SkipsUnreadableAndEmptyNamesAndAdjacentRepeats) {
  FakeAudioBackend backend;
  // Repeats are judged after unusable names are dropped. The second "Desk" then follows the first
  // directly and goes, the one after "Headset" stays, and "desk" stays because case counts.
  backend.devices = {{"Desk"}, {std::nullopt}, {""}, {"Desk"}, {"Headset"}, {"Desk"}, {"desk"}};
  EXPECT_EQ(list_microphones(backend), (std::vector<std::string>{"Desk", "Headset", "Desk", "desk"}));

  backend.devices.clear();
  // Forty distinct names show the limit: the first 32 are kept, so the last is number 31.
  for (int i = 0; i < 40; ++i) backend.devices.push_back({"Mic " + std::to_string(i)});
  const auto names = list_microphones(backend);
  ASSERT_EQ(names.size(), 32U);
  EXPECT_EQ(names.back(), "Mic 31");

  // The forty devices are still set, so the empty list comes from the error alone. Listing gives
  // no names here rather than reporting a failure.
  backend.list_error = "no audio service";
  EXPECT_TRUE(list_microphones(backend).empty());
}

// ---------------------------------------------------------------- the data callback

// A buffer configured as the capture thread leaves it, and the callback for one format.
struct CallbackRig {
  // Buffer and level are shared with the callback, so the rig sees what each block did to them.
  std::shared_ptr<CaptureBuffer> buffer = std::make_shared<CaptureBuffer>();
  std::shared_ptr<std::atomic<std::uint8_t>> level = std::make_shared<std::atomic<std::uint8_t>>(0);
  platform::AudioDataCallback callback;

  CallbackRig(SampleFormat format, std::uint16_t channels, std::uint32_t rate = 48000) {
    // The limit is one minute of mono samples, 48000 * 60 = 2,880,000 at the default rate. The
    // rate is widened first so that the product is computed in 64 bits.
    buffer->max_samples = std::uint64_t{rate} * 60;
    buffer->sample_rate = rate;
    // The result is dereferenced unchecked, so a rig can be built only for a format the capture
    // supports.
    callback = *capture_callback(format, channels, buffer, level);
  }
  // Sample must be the type that belongs to the rig's format. The callback is a variant, and
  // std::get throws if it holds a function for another type.
  template <class Sample>
  void feed(std::vector<Sample> block) {
    std::get<std::function<void(std::span<const Sample>)>>(callback)(block);
  }
  // No lock is taken, because feed() runs the callback on the test's own thread and has returned
  // by now.
  std::vector<float> samples() const { return buffer->samples; }
};

TEST(CaptureCallback, ConvertsEachFormatAndMixesFramesDown) {
  {
    CallbackRig rig(SampleFormat::I16, 2);
    rig.feed<std::int16_t>({32767, -32768});
    ASSERT_EQ(rig.samples().size(), 1U);
    // The channels become 32767/32768 and -1. Their sum is -1/32768, and half of that is about
    // -0.0000153.
    EXPECT_NEAR(rig.samples()[0], -0.0000153, 1e-7);
  }
  {
    CallbackRig rig(SampleFormat::U16, 1);
    // Unsigned samples have their silence at 32768, so 0 is the lowest value, -1, and 65535 falls
    // just short of 1.
    rig.feed<std::uint16_t>({32768, 0, 65535});
    EXPECT_EQ(rig.samples(), (std::vector<float>{0.0F, -1.0F, 32767.0F / 32768.0F}));
  }
  {
    CallbackRig rig(SampleFormat::I32, 1);
    // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an
    // int. The other sample is 2^30, half of full scale.
    rig.feed<std::int32_t>({-2147483647 - 1, 1073741824});
    EXPECT_EQ(rig.samples(), (std::vector<float>{-1.0F, 0.5F}));
  }
  {
    CallbackRig rig(SampleFormat::F32, 2);
    rig.feed<float>({0.25F, 0.75F, -1.0F});  // the last frame is shorter: the third sample alone
    EXPECT_EQ(rig.samples(), (std::vector<float>{0.5F, -1.0F}));
  }
  {
    CallbackRig rig(SampleFormat::F32, 0);  // a device that reports no channels is mono
    rig.feed<float>({0.25F, 0.5F});
    EXPECT_EQ(rig.samples(), (std::vector<float>{0.25F, 0.5F}));
  }
  // These formats get no callback at all, which is how start() can refuse a device before a stream
  // is opened.
  for (const auto format : {SampleFormat::I8, SampleFormat::I24, SampleFormat::U32, SampleFormat::F64, SampleFormat::DsdU8}) {
    EXPECT_FALSE(capture_callback(format, 2, std::make_shared<CaptureBuffer>(), std::make_shared<std::atomic<std::uint8_t>>()))
        << core::variant_name(format);
  }
}

TEST(CaptureCallback, LevelFollowsEachBlocksRmsInDecibels) {
  CallbackRig rig(SampleFormat::F32, 1);
  const auto level_after = [&](std::vector<float> block) {
    rig.feed<float>(std::move(block));
    return static_cast<int>(rig.level->load());
  };
  EXPECT_EQ(level_after(std::vector<float>(480, 1.0F)), 100) << "full scale";
  EXPECT_EQ(level_after(std::vector<float>(480, 0.0F)), 0) << "digital silence";
  // The samples average to zero but their rms is 1, so a level taken from the plain mean would
  // read as silence.
  std::vector<float> square(480);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = i % 2 == 0 ? 1.0F : -1.0F;
  EXPECT_EQ(level_after(square), 100) << "a full-scale square wave";
  // Decibels become an amplitude through 10^(dB/20), about 0.0178 for -35 dB. The level for it is
  // 50, so the middle of the scale is at -35 and not at -30.
  const float minus_35_db = std::pow(10.0F, -35.0F / 20.0F);
  for (auto& s : square) s *= minus_35_db;
  EXPECT_EQ(level_after(square), 50) << "-35 dBFS rms";
  const float minus_70_db = std::pow(10.0F, -70.0F / 20.0F);
  EXPECT_EQ(level_after(std::vector<float>(480, minus_70_db)), 0) << "below -60 dBFS";
  EXPECT_EQ(level_after({}), 0) << "an empty block leaves the level";
  // From level 0 a kept level and a reset one look the same. Starting from 100 tells them apart.
  rig.feed<float>(std::vector<float>(480, 1.0F));
  EXPECT_EQ(level_after({}), 100) << "an empty block leaves the level";
}

TEST(CaptureCallback, OneMinuteAt48kHzIsKeptAndTheLevelStillMoves) {
  CallbackRig rig(SampleFormat::I16, 2);
  // Ten seconds are reserved, so the minute played below also makes the buffer grow well past its
  // first allocation.
  rig.buffer->samples.reserve(48000 * 10);
  // 480 frames of two channels are 10 ms at 48 kHz. Mixing leaves 480 samples per block, and 6000
  // blocks fill the buffer to exactly 2,880,000.
  const std::vector<std::int16_t> loud(480 * 2, 16384);
  const std::vector<std::int16_t> quiet(480 * 2, 0);
  for (int block = 0; block < 6000; ++block) rig.feed(loud);  // 60 s of 10 ms blocks
  EXPECT_EQ(rig.buffer->samples.size(), 2880000U);
  rig.feed(quiet);
  EXPECT_EQ(rig.buffer->samples.size(), 2880000U) << "a full buffer takes no more";
  EXPECT_EQ(rig.level->load(), 0) << "the level follows what is dropped";
  // The level has to rise again too, which shows that it is still measured and not just cleared
  // when the buffer is full.
  rig.feed(loud);
  EXPECT_GT(rig.level->load(), 80);
}

TEST(CaptureCallback, FailedBufferIsLeftAlone) {
  CallbackRig rig(SampleFormat::F32, 1);
  rig.feed<float>({0.5F});
  rig.buffer->failed = true;
  // Seven is an arbitrary mark. The full-scale block that follows would otherwise push the level
  // to 100.
  rig.level->store(7);
  rig.feed<float>({1.0F, 1.0F});
  EXPECT_EQ(rig.samples(), std::vector<float>{0.5F});
  EXPECT_EQ(rig.level->load(), 7);
}

// ---------------------------------------------------------------- starting

class MicrophoneCaptureTest : public ::testing::Test {
 protected:
  // Starts on a real thread. The fixture keeps its own share of the backend, so a test can still
  // ask about the stream after the capture has gone.
  std::expected<MicrophoneCapture, AppError> start(std::string name) {
    return MicrophoneCapture::start(backend_, std::move(name), core::system_thread_spawner());
  }
  std::shared_ptr<FakeAudioBackend> backend_ = std::make_shared<FakeAudioBackend>();
};

TEST_F(MicrophoneCaptureTest, StartFailuresNameTheirStep) {
  // The cases follow the steps of a start: list, find the name, read the configuration, check the
  // format, build the stream, start it. Each one lets the earlier steps succeed and breaks the
  // next.
  const auto config = AudioInputConfig{2, 48000, SampleFormat::I16};
  const struct {
    const char* name;
    std::function<void(FakeAudioBackend&)> arrange;
    std::string expected;
  } cases[] = {
      {"listing fails", [](FakeAudioBackend& b) { b.list_error = "no audio service"; },
       "could not list microphones: no audio service"},
      {"only the name in another case", [](FakeAudioBackend& b) { b.devices = {{"usb mic"}}; },
       "The microphone \u201CUSB Mic\u201D is not connected."},
      {"no devices", [](FakeAudioBackend& b) { b.devices.clear(); }, "The microphone \u201CUSB Mic\u201D is not connected."},
      {"configuration unreadable",
       [](FakeAudioBackend& b) { b.devices = {{"USB Mic", std::unexpected(platform::PlatformError::os("busy"))}}; },
       "could not open \u201CUSB Mic\u201D: busy"},
      {"24-bit samples",
       [](FakeAudioBackend& b) { b.devices = {{"USB Mic", AudioInputConfig{2, 48000, SampleFormat::I24}}}; },
       "unsupported microphone format I24"},
      {"stream cannot be built",
       [&](FakeAudioBackend& b) {
         b.devices = {{"USB Mic", config}};
         b.build_error = "format refused";
       },
       "could not open \u201CUSB Mic\u201D: format refused"},
      {"stream cannot start",
       [&](FakeAudioBackend& b) {
         b.devices = {{"USB Mic", config}};
         b.start_error = "device in use";
       },
       "could not start \u201CUSB Mic\u201D: device in use"},
  };
  for (const auto& c : cases) {
    // A new backend for each case keeps an error set by one from reaching the next.
    backend_ = std::make_shared<FakeAudioBackend>();
    c.arrange(*backend_);
    EXPECT_EQ(message_of(start("USB Mic")), c.expected) << c.name;
    // This matters most in the last case, where a stream was built and has to be dropped again
    // when it cannot start.
    EXPECT_FALSE(backend_->stream_alive()) << c.name;
  }
}

TEST_F(MicrophoneCaptureTest, RefusedThreadAndAThreadThatDiesAreReported) {
  backend_->devices = {{"Mic"}};
  const core::ThreadSpawner refuse = [](std::string, std::move_only_function<void()>)
      -> std::expected<core::NamedThread, std::error_code> {
    return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  const auto refused = MicrophoneCapture::start(backend_, "Mic", refuse);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message(),
            "could not start recording: " + std::make_error_code(std::errc::resource_unavailable_try_again).message());

  // An exception thrown while the devices are listed must come back from start() as an error,
  // neither escaping nor leaving the caller waiting.
  backend_->throw_on_list = true;
  EXPECT_EQ(message_of(start("Mic")), "the microphone stopped unexpectedly");
}

TEST_F(MicrophoneCaptureTest, FirstOfTwoDevicesWithTheSameNameIsOpened) {
  // The two devices called "Mic" have different configurations, so both the index and the opened
  // format show which was chosen.
  backend_->devices = {{"Other"}, {"Mic", AudioInputConfig{1, 16000, SampleFormat::F32}},
                       {"Mic", AudioInputConfig{2, 48000, SampleFormat::I16}}};
  auto capture = start("Mic");
  ASSERT_TRUE(capture) << capture.error();
  EXPECT_EQ(backend_->built_device(), 1U);
  EXPECT_EQ(backend_->built_config(), (AudioInputConfig{1, 16000, SampleFormat::F32}));
}

// ---------------------------------------------------------------- recording

TEST_F(MicrophoneCaptureTest, SnapshotsGrowAtTheDeviceRateAndFinishGives16kHz) {
  backend_->devices = {{"Mic", AudioInputConfig{1, 48000, SampleFormat::F32}}};
  auto capture = start("Mic");
  ASSERT_TRUE(capture) << capture.error();
  EXPECT_EQ(capture->snapshot(), (Recording{{}, 48000})) << "before any audio: empty at the device's rate";
  EXPECT_EQ(capture->level(), 0);

  // A tenth of a second at 48 kHz, with a sawtooth that repeats every 100 samples, so lost or
  // reordered samples change the result.
  std::vector<float> ramp(4800);
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i % 100) / 100.0F;
  ASSERT_TRUE(backend_->play(ramp));
  EXPECT_EQ(capture->snapshot(), (Recording{ramp, 48000}));
  EXPECT_GT(capture->level(), 0);
  // A stream error in the middle must not spoil the recording, which still has to finish below.
  EXPECT_TRUE(backend_->report_error("glitch"));

  const auto finished = std::move(*capture).finish();
  ASSERT_TRUE(finished) << finished.error();
  // The expected value comes from resample_to itself. This checks that finish() passes on the
  // whole recording at the right rates, not how good the filter is.
  EXPECT_EQ(*finished, resample_to(ramp, 48000, 16000));
  EXPECT_FALSE(backend_->stream_alive()) << "the stream is dropped before the thread ends";
  EXPECT_FALSE(backend_->play(ramp)) << "no callback after the drop";
}

TEST_F(MicrophoneCaptureTest, StreamErrorsAreLoggedAndTheRecordingGoesOn) {
  auto log = std::make_shared<core::log::CaptureSink>();
  // The log sink is shared by the whole program, so the previous one is kept and put back once the
  // events are copied.
  auto previous = core::log::set_sink(log);
  backend_->devices = {{"Mic", AudioInputConfig{1, 16000, SampleFormat::F32}}};
  auto capture = start("Mic");
  ASSERT_TRUE(capture) << capture.error();
  ASSERT_TRUE(backend_->report_error("overflow"));
  ASSERT_TRUE(backend_->play(std::vector<float>{0.5F}));
  const auto events = log->events();
  core::log::set_sink(previous);
  ASSERT_EQ(log->count("microphone stream error"), 1U);
  EXPECT_EQ(events.back().target, "brindlepot_app::dictation::audio");
  EXPECT_EQ(events.back().level, core::log::Level::Warn);
  EXPECT_EQ(std::get<std::string>(*events.back().field("error")), "overflow");
  // The device already runs at 16 kHz, so finish() returns the sample unchanged and it can be
  // compared exactly.
  EXPECT_EQ(std::move(*capture).finish(), (std::vector<float>{0.5F}));
}

TEST_F(MicrophoneCaptureTest, DroppingACaptureStopsItAndAFinishedOneOnlyStops) {
  backend_->devices = {{"Mic"}};
  {
    auto capture = start("Mic");
    ASSERT_TRUE(capture) << capture.error();
    EXPECT_TRUE(backend_->stream_alive());
  }
  // No polling is needed, because the destructor returns only after the stream is gone.
  EXPECT_FALSE(backend_->stream_alive()) << "dropped: stopped and waited for";

  auto capture = start("Mic");
  ASSERT_TRUE(capture);
  // The thread moves to the new handle. The old one must then have nothing left to stop when it is
  // destroyed.
  MicrophoneCapture moved = std::move(*capture);
  ASSERT_TRUE(std::move(moved).finish());
  // Both the moved-from handle and the finished one go here without a thread to wait for.
}

// The recorded sentence, 2 channels, in every format a microphone may deliver, played in 10 ms
// blocks: each comes back as the mean of its channels, brought to 16 kHz.
TEST_F(MicrophoneCaptureTest, RecordedSpeechInEveryFormatComesBackMixedAndResampled) {
  // 48000 is three times the target rate, while 44100 to 16000 is the uneven ratio 441 to 160, so
  // both kinds of resampling are covered.
  for (const std::uint32_t rate : {48000U, 44100U}) {
    const auto base = kSpeech / ("speech_" + std::to_string(rate) + "_");
    const auto i16 = test::read_raw_samples<std::int16_t>(base.string() + "i16.raw");
    // Catches missing or very short sample files, which would otherwise let empty recordings
    // compare as equal.
    ASSERT_GT(i16.size(), std::size_t{rate}) << "no speech samples in " << kSpeech;
    std::vector<float> mono(i16.size() / 2);
    for (std::size_t i = 0; i < mono.size(); ++i) {
      // Each channel is scaled before the two are added and halved. The results are compared
      // exactly, so this has to give the same floats as the callback's own mixing.
      mono[i] = (static_cast<float>(i16[2 * i]) / 32768.0F + static_cast<float>(i16[2 * i + 1]) / 32768.0F) / 2.0F;
    }
    // One expected result, built from the 16-bit file, serves all four formats, so each conversion
    // has to arrive at the very same floats.
    const auto expected = resample_to(mono, rate, 16000);

    // A failed ASSERT leaves only this lambda, so the remaining formats still run. The sample type
    // passed in must match the format named beside it.
    const auto record = [&](SampleFormat format, const auto& samples) {
      SCOPED_TRACE(std::to_string(rate) + " " + std::string(core::variant_name(format)));
      backend_->devices = {{"Mic", AudioInputConfig{2, rate, format}}};
      auto capture = start("Mic");
      EXPECT_TRUE(capture) << capture.error();
      if (!capture) return;
      EXPECT_TRUE(backend_->play(samples));
      const auto finished = std::move(*capture).finish();
      ASSERT_TRUE(finished) << finished.error();
      EXPECT_EQ(*finished, expected);
    };
    record(SampleFormat::I16, i16);
    record(SampleFormat::U16, test::read_raw_samples<std::uint16_t>(base.string() + "u16.raw"));
    record(SampleFormat::I32, test::read_raw_samples<std::int32_t>(base.string() + "i32.raw"));
    record(SampleFormat::F32, test::read_raw_samples<float>(base.string() + "f32.raw"));
  }
}

}  // namespace
}  // namespace brindlepot::app
