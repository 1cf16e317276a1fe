#include "app/dictation/microphone_capture.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <utility>

#include "app/dictation/resample.h"
#include "core/base/log.h"
#include "core/base/named_choice.h"

namespace brindlepot::app {
namespace {

constexpr float kI16Scale = 1.0F / 32768.0F;        // 2^-15
constexpr float kI32Scale = 1.0F / 2147483648.0F;   // 2^-31

float to_float(std::int16_t value) { return static_cast<float>(value) * kI16Scale; }
float to_float(std::int32_t value) { return static_cast<float>(value) * kI32Scale; }
float to_float(std::uint16_t value) { return (static_cast<float>(value) - 32768.0F) * kI16Scale; }
float to_float(float value) { return value; }

// Runs on the audio library's thread, which must never see an exception.
template <class Sample>
void take_block(CaptureBuffer& buffer, std::atomic<std::uint8_t>& level, std::size_t width,
                std::span<const Sample> block) noexcept {
  try {
    std::lock_guard lock(buffer.mutex);
    if (buffer.failed) return;
    try {
      float sum_of_squares = 0.0F;
      std::uint64_t frames = 0;
      for (std::size_t start = 0; start < block.size(); start += width) {
        const std::size_t length = std::min(width, block.size() - start);
        float sum = 0.0F;
        for (std::size_t i = 0; i < length; ++i) sum += to_float(block[start + i]);
        const float mean = sum / static_cast<float>(length);
        sum_of_squares += mean * mean;
        ++frames;
        if (buffer.samples.size() < buffer.max_samples) buffer.samples.push_back(mean);
      }
      if (frames > 0) {
        level.store(level_of_mean_square(sum_of_squares / static_cast<float>(frames)), std::memory_order_relaxed);
      }
    } catch (...) {
      buffer.failed = true;
    }
  } catch (...) {
    // The lock itself failed: this block is lost, the buffer untouched.
  }
}

template <class Sample>
platform::AudioDataCallback callback_for(std::size_t width, std::shared_ptr<CaptureBuffer> buffer,
                                         std::shared_ptr<std::atomic<std::uint8_t>> level) {
  return std::function<void(std::span<const Sample>)>(
      [width, buffer = std::move(buffer), level = std::move(level)](std::span<const Sample> block) {
        take_block(*buffer, *level, width, block);
      });
}

std::string quoted_name(std::string_view name) { return "\u201C" + std::string(name) + "\u201D"; }

}  // namespace

std::uint8_t level_of_mean_square(float mean_square) {
  if (mean_square == 0.0F) return 0;
  const float db = 20.0F * std::log10(std::sqrt(mean_square));
  const float scaled = std::clamp((db + 60.0F) / 50.0F, 0.0F, 1.0F) * 100.0F;
  return static_cast<std::uint8_t>(std::round(scaled));
}

std::optional<platform::AudioDataCallback> capture_callback(platform::SampleFormat format, std::uint16_t channels,
                                                            std::shared_ptr<CaptureBuffer> buffer,
                                                            std::shared_ptr<std::atomic<std::uint8_t>> level) {
  const std::size_t width = std::max<std::size_t>(channels, 1);
  switch (format) {
    case platform::SampleFormat::I16:
      return callback_for<std::int16_t>(width, std::move(buffer), std::move(level));
    case platform::SampleFormat::I32:
      return callback_for<std::int32_t>(width, std::move(buffer), std::move(level));
    case platform::SampleFormat::U16:
      return callback_for<std::uint16_t>(width, std::move(buffer), std::move(level));
    case platform::SampleFormat::F32:
      return callback_for<float>(width, std::move(buffer), std::move(level));
    default:
      return std::nullopt;
  }
}

std::vector<std::string> list_microphones(platform::AudioBackend& backend) {
  auto devices = backend.input_devices();
  if (!devices) return {};
  std::vector<std::string> names;
  for (const auto& device : *devices) {
    auto name = device->name();
    if (!name || name->empty()) continue;
    if (!names.empty() && names.back() == *name) continue;
    names.push_back(std::move(*name));
    if (names.size() == kMaxListedMicrophones) break;
  }
  return names;
}

MicrophoneCapture::Result MicrophoneCapture::record(platform::AudioBackend& backend, const std::string& device_name,
                                                    core::Receiver<Stop> stop, core::Sender<StartReport> report,
                                                    const std::shared_ptr<CaptureBuffer>& buffer,
                                                    const std::shared_ptr<std::atomic<std::uint8_t>>& level) {
  const auto fail = [&](std::string text) -> Result {
    AppError error(std::move(text));
    (void)report.send(std::unexpected(error));
    return std::unexpected(std::move(error));
  };

  auto devices = backend.input_devices();
  if (!devices) return fail("could not list microphones: " + devices.error().text());
  const platform::AudioDevice* device = nullptr;
  for (const auto& candidate : *devices) {
    if (const auto name = candidate->name(); name && *name == device_name) {
      device = candidate.get();
      break;
    }
  }
  if (device == nullptr) return fail("The microphone " + quoted_name(device_name) + " is not connected.");

  const auto config = device->default_input_config();
  if (!config) return fail("could not open " + quoted_name(device_name) + ": " + config.error().text());
  {
    std::lock_guard lock(buffer->mutex);
    if (!buffer->failed) {
      // Ten seconds of room, so the audio thread allocates nothing for that long.
      buffer->samples.reserve(static_cast<std::size_t>(config->sample_rate) * 10);
      buffer->max_samples = static_cast<std::uint64_t>(config->sample_rate) * 60;
      buffer->sample_rate = config->sample_rate;
    }
  }

  auto on_data = capture_callback(config->format, config->channels, buffer, level);
  if (!on_data) return fail("unsupported microphone format " + std::string(core::variant_name(config->format)));
  auto stream = backend.build_input_stream(*device, *config, std::move(*on_data), [](std::string_view text) {
    core::log::warn(kAudioLogTarget, kStreamErrorLog, {{"error", text}});
  });
  if (!stream) return fail("could not open " + quoted_name(device_name) + ": " + stream.error().text());
  if (auto started = (*stream)->start(); !started) {
    stream->reset();
    return fail("could not start " + quoted_name(device_name) + ": " + started.error().text());
  }
  (void)report.send(StartReport{});

  (void)stop.recv();  // a stop, or the owner gone
  stream->reset();

  std::vector<float> samples;
  std::uint32_t rate = 0;
  {
    std::lock_guard lock(buffer->mutex);
    if (buffer->failed) return std::unexpected(AppError(std::string(kRecordingFailedText)));
    samples = std::exchange(buffer->samples, {});
    rate = buffer->sample_rate;
  }
  return resample_to(samples, rate, kRecognizerSampleRate);
}

std::expected<MicrophoneCapture, AppError> MicrophoneCapture::start(std::shared_ptr<platform::AudioBackend> backend,
                                                                    std::string device_name,
                                                                    const core::ThreadSpawner& spawn) {
  auto [stop_sender, stop_receiver] = core::make_channel<Stop>();
  auto [report_sender, report_receiver] = core::make_channel<StartReport>();
  auto level = std::make_shared<std::atomic<std::uint8_t>>(0);
  auto buffer = std::make_shared<CaptureBuffer>();
  auto slot = std::make_shared<ResultSlot>();

  auto thread = spawn(std::string(kMicrophoneThreadName),
                      [backend = std::move(backend), name = std::move(device_name), stop = std::move(stop_receiver),
                       report = std::move(report_sender), buffer, level, slot]() mutable {
                        // An exception ends the thread without a result: "stopped unexpectedly".
                        try {
                          slot->result = record(*backend, name, std::move(stop), std::move(report), buffer, level);
                        } catch (...) {
                        }
                      });
  if (!thread) return std::unexpected(AppError("could not start recording: " + thread.error().message()));

  auto report = report_receiver.recv();
  if (!report) {
    thread->detach();
    return std::unexpected(AppError(std::string(kMicrophoneStoppedText)));
  }
  if (!*report) {
    thread->join();
    return std::unexpected(std::move(report->error()));
  }
  return MicrophoneCapture(std::move(stop_sender), std::move(level), std::move(buffer), std::move(*thread),
                           std::move(slot));
}

MicrophoneCapture::MicrophoneCapture(core::Sender<Stop> stop, std::shared_ptr<std::atomic<std::uint8_t>> level,
                                     std::shared_ptr<CaptureBuffer> buffer, core::NamedThread thread,
                                     std::shared_ptr<ResultSlot> result)
    : stop_(std::move(stop)),
      level_(std::move(level)),
      buffer_(std::move(buffer)),
      thread_(std::move(thread)),
      result_(std::move(result)) {}

MicrophoneCapture::MicrophoneCapture(MicrophoneCapture&& other) noexcept
    : stop_(std::exchange(other.stop_, std::nullopt)),
      level_(std::move(other.level_)),
      buffer_(std::move(other.buffer_)),
      thread_(std::exchange(other.thread_, std::nullopt)),
      result_(std::move(other.result_)) {}

MicrophoneCapture& MicrophoneCapture::operator=(MicrophoneCapture&& other) noexcept {
  if (this != &other) {
    discard();
    stop_ = std::exchange(other.stop_, std::nullopt);
    level_ = std::move(other.level_);
    buffer_ = std::move(other.buffer_);
    thread_ = std::exchange(other.thread_, std::nullopt);
    result_ = std::move(other.result_);
  }
  return *this;
}

MicrophoneCapture::~MicrophoneCapture() { discard(); }

void MicrophoneCapture::discard() {
  if (stop_) (void)stop_->send(Stop{});
  if (thread_) thread_->join();
  thread_.reset();
}

std::uint8_t MicrophoneCapture::level() const { return level_->load(std::memory_order_relaxed); }

Recording MicrophoneCapture::snapshot() const {
  std::lock_guard lock(buffer_->mutex);
  if (buffer_->failed || buffer_->sample_rate == 0) return Recording{{}, kRecognizerSampleRate};
  return Recording{buffer_->samples, buffer_->sample_rate};
}

std::expected<std::vector<float>, AppError> MicrophoneCapture::finish() && {
  if (stop_) (void)stop_->send(Stop{});
  auto thread = std::exchange(thread_, std::nullopt);
  if (!thread) return std::unexpected(AppError(std::string(kMicrophoneStoppedText)));
  thread->join();
  if (!result_ || !result_->result) return std::unexpected(AppError(std::string(kMicrophoneStoppedText)));
  return std::move(*result_->result);
}

}  // namespace brindlepot::app
