#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/base/app_error.h"
#include "core/base/channel.h"
#include "core/base/named_thread.h"
#include "core/base/thread_spawner.h"
#include "platform/audio_backend.h"

// Recording one dictation from a microphone of this computer: mono float samples at the device's
// rate while it runs, 16 kHz at the end.
namespace brindlepot::app {

inline constexpr std::string_view kAudioLogTarget = "brindlepot_app::dictation::audio";
inline constexpr std::string_view kMicrophoneThreadName = "velnor-dictation-mic";
inline constexpr std::string_view kStreamErrorLog = "microphone stream error";
inline constexpr std::string_view kMicrophoneStoppedText = "the microphone stopped unexpectedly";
inline constexpr std::string_view kRecordingFailedText = "recording failed";
inline constexpr std::uint32_t kRecognizerSampleRate = 16000;
inline constexpr std::size_t kMaxListedMicrophones = 32;

// A copy of the samples so far, at their rate.
struct Recording {
  std::vector<float> samples;
  std::uint32_t sample_rate = 0;

  bool operator==(const Recording&) const = default;
};

// The recording as the owner, the capture thread and the audio library's thread share it, under
// one lock. Once `failed` is set (a callback faulted while holding the lock) nothing touches the
// samples again.
struct CaptureBuffer {
  std::mutex mutex;
  bool failed = false;
  std::vector<float> samples;
  std::uint64_t max_samples = 0;
  std::uint32_t sample_rate = 0;
};

// The level 0–100 of one block from its mean square: 0 at −60 dBFS rms (and for silence), 100 at
// −10 dBFS and above.
std::uint8_t level_of_mean_square(float mean_square);

// The data callback for `format` (one of I16, I32, U16 and F32; none for the rest): mixes each
// frame of `channels` samples (1 when 0) down to its mean, appends it while the buffer holds less
// than its maximum, and stores the block's level. No exception leaves it: a fault while it holds
// the lock marks the buffer failed.
std::optional<platform::AudioDataCallback> capture_callback(platform::SampleFormat format, std::uint16_t channels,
                                                            std::shared_ptr<CaptureBuffer> buffer,
                                                            std::shared_ptr<std::atomic<std::uint8_t>> level);

// The names of this computer's microphones in the library's order: unreadable and empty names
// skipped, a name equal to the one before it dropped, at most 32. Empty when the devices cannot
// be listed.
std::vector<std::string> list_microphones(platform::AudioBackend& backend);

// One running recording on its own thread. Dropping it without finish stops the recording, waits
// for the thread and throws the samples away.
class MicrophoneCapture {
 public:
  // Opens the device named exactly `device_name` and returns once its stream runs, or with the
  // reason it could not.
  static std::expected<MicrophoneCapture, AppError> start(std::shared_ptr<platform::AudioBackend> backend,
                                                          std::string device_name, const core::ThreadSpawner& spawn);

  MicrophoneCapture(MicrophoneCapture&& other) noexcept;
  MicrophoneCapture& operator=(MicrophoneCapture&& other) noexcept;
  MicrophoneCapture(const MicrophoneCapture&) = delete;
  MicrophoneCapture& operator=(const MicrophoneCapture&) = delete;
  ~MicrophoneCapture();

  // The level of the latest block, 0–100.
  std::uint8_t level() const;
  // Everything so far at the device's rate; empty at 16 kHz once the buffer failed.
  Recording snapshot() const;
  // Stops the recording and returns it at 16 kHz.
  std::expected<std::vector<float>, AppError> finish() &&;

 private:
  struct Stop {};
  using Result = std::expected<std::vector<float>, AppError>;
  using StartReport = std::expected<void, AppError>;
  // Written by the capture thread just before it ends; read once it has been joined.
  struct ResultSlot {
    std::optional<Result> result;
  };

  // The body of the capture thread: opens the device, reports the start, records until stopped.
  static Result record(platform::AudioBackend& backend, const std::string& device_name, core::Receiver<Stop> stop,
                       core::Sender<StartReport> report, const std::shared_ptr<CaptureBuffer>& buffer,
                       const std::shared_ptr<std::atomic<std::uint8_t>>& level);

  MicrophoneCapture(core::Sender<Stop> stop, std::shared_ptr<std::atomic<std::uint8_t>> level,
                    std::shared_ptr<CaptureBuffer> buffer, core::NamedThread thread, std::shared_ptr<ResultSlot> result);
  void discard();

  // None once moved from.
  std::optional<core::Sender<Stop>> stop_;
  std::shared_ptr<std::atomic<std::uint8_t>> level_;
  std::shared_ptr<CaptureBuffer> buffer_;
  std::optional<core::NamedThread> thread_;
  std::shared_ptr<ResultSlot> result_;
};

}  // namespace brindlepot::app
