#include "platform/portaudio_backend.h"

#include <portaudio.h>

#if defined(__linux__)
#include <alsa/asoundlib.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>
#endif

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "core/base/log.h"

namespace brindlepot::platform {

// PortAudio's start, stop and device calls are not safe from several threads at once; the lock
// covers them all (the stream callbacks run outside it).
struct PortAudioBackend::State {
  std::mutex mutex;
  bool initialized = false;
  std::uint64_t generation = 0;
  int open_streams = 0;

  ~State() {
    if (initialized) Pa_Terminate();
  }
};

namespace {

constexpr std::string_view kLogTarget = "brindlepot_platform::audio";

#if defined(__linux__)
// ALSA and JACK print every device they probe and fail to find on standard error, about a
// hundred lines per start of PortAudio on a computer without a sound card. Those lines are
// diagnostics of the libraries, so they go to the log at debug level.
void log_alsa_message(const char* file, int line, const char* function, int error, const char* format, ...) {
  if (!core::log::enabled(core::log::Level::Debug)) return;
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  (void)std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  core::log::debug(kLogTarget, "ALSA message",
                   {{"text", std::string_view(text)},
                    {"file", std::string_view(file != nullptr ? file : "")},
                    {"line", line},
                    {"function", std::string_view(function != nullptr ? function : "")},
                    {"error", error}});
}

void log_jack_message(const char* text) {
  core::log::debug(kLogTarget, "JACK message", {{"text", std::string_view(text != nullptr ? text : "")}});
}

void route_library_messages_to_log() {
  snd_lib_error_set_handler(&log_alsa_message);
  jack_set_error_function(&log_jack_message);
  jack_set_info_function(&log_jack_message);
}
#else
void route_library_messages_to_log() {}
#endif

constexpr std::string_view kListChangedText = "the list of audio devices changed; list the microphones again";

PlatformError pa_error(PaError code) { return PlatformError::os(Pa_GetErrorText(code)); }

// No host API or no device at all is a computer without microphones, not a failure.
bool means_no_device(PaError code) { return code == paNoDevice || code == paDeviceUnavailable; }

class PortAudioDevice final : public AudioDevice {
 public:
  PortAudioDevice(std::uint64_t generation, PaDeviceIndex index, const PaDeviceInfo& info, bool wasapi)
      : generation_(generation), index_(index), wasapi_(wasapi), max_channels_(info.maxInputChannels),
        default_rate_(info.defaultSampleRate), latency_(info.defaultHighInputLatency) {
    if (info.name != nullptr) name_ = info.name;
  }

  PlatformResult<std::string> name() const override {
    if (!name_) return std::unexpected(PlatformError::os("the device has no name"));
    return *name_;
  }

  PlatformResult<AudioInputConfig> default_input_config() const override {
    const double rate = std::round(default_rate_);
    if (!(rate >= 1.0 && rate <= 4294967295.0)) return std::unexpected(PlatformError::os("the device has no sample rate"));
    // WASAPI's count is its mix format's; other host APIs report what a converting device could
    // take (up to 128), of which a voice needs two at most.
    const int channels = wasapi_ ? max_channels_ : std::min(max_channels_, 2);
    return AudioInputConfig{static_cast<std::uint16_t>(channels), static_cast<std::uint32_t>(rate), SampleFormat::F32};
  }

  std::uint64_t generation() const { return generation_; }
  PaDeviceIndex index() const { return index_; }
  PaTime latency() const { return latency_; }

 private:
  std::uint64_t generation_;
  PaDeviceIndex index_;
  bool wasapi_;
  int max_channels_;
  double default_rate_;
  PaTime latency_;
  std::optional<std::string> name_;
};

template <class Callback>
struct SampleOf;
template <class S>
struct SampleOf<std::function<void(std::span<const S>)>> {
  using type = S;
};

class PortAudioStream final : public AudioStream {
 public:
  PortAudioStream(std::shared_ptr<PortAudioBackend::State> state, std::size_t channels, AudioDataCallback on_data,
                  AudioErrorCallback on_error)
      : state_(std::move(state)), channels_(channels), on_data_(std::move(on_data)), on_error_(std::move(on_error)) {}

  ~PortAudioStream() override {
    std::lock_guard lock(state_->mutex);
    if (stream_ != nullptr) {
      // Both wait for a running callback, so none runs once they return.
      Pa_AbortStream(stream_);
      Pa_CloseStream(stream_);
    }
    --state_->open_streams;
  }

  PlatformResult<> open(PaDeviceIndex device, PaTime latency, PaSampleFormat format, double rate) {
    std::lock_guard lock(state_->mutex);
    PaStreamParameters input{};
    input.device = device;
    input.channelCount = static_cast<int>(channels_);
    input.sampleFormat = format;
    input.suggestedLatency = latency;
    const PaError opened =
        Pa_OpenStream(&stream_, &input, nullptr, rate, paFramesPerBufferUnspecified, paNoFlag, &on_block, this);
    if (opened != paNoError) {
      stream_ = nullptr;
      return std::unexpected(pa_error(opened));
    }
    return {};
  }

  PlatformResult<> start() override {
    std::lock_guard lock(state_->mutex);
    if (const PaError started = Pa_StartStream(stream_); started != paNoError) return std::unexpected(pa_error(started));
    return {};
  }

 private:
  static int on_block(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags flags, void* user) {
    auto* self = static_cast<PortAudioStream*>(user);
    try {
      self->report_overflow((flags & paInputOverflow) != 0);
      if (input != nullptr) self->deliver(input, static_cast<std::size_t>(frames) * self->channels_);
    } catch (...) {
      // Nothing may unwind into PortAudio's thread.
    }
    return paContinue;
  }

  void deliver(const void* input, std::size_t count) const {
    std::visit(
        [&](const auto& callback) {
          using Sample = typename SampleOf<std::decay_t<decltype(callback)>>::type;
          if (callback) callback(std::span<const Sample>(static_cast<const Sample*>(input), count));
        },
        on_data_);
  }

  // Once per run of overflowing blocks, so a struggling machine does not flood the log.
  void report_overflow(bool overflowed) {
    if (overflowed && !in_overflow_ && on_error_) on_error_("input overflow: audio was lost");
    in_overflow_ = overflowed;
  }

  std::shared_ptr<PortAudioBackend::State> state_;
  std::size_t channels_;
  AudioDataCallback on_data_;
  AudioErrorCallback on_error_;
  PaStream* stream_ = nullptr;
  bool in_overflow_ = false;
};

std::optional<PaSampleFormat> pa_format(const AudioDataCallback& on_data) {
  switch (on_data.index()) {
    case 0:
      return paInt16;
    case 1:
      return paInt32;
    case 3:
      return paFloat32;
    default:
      return std::nullopt;  // PortAudio has no unsigned 16-bit samples
  }
}

}  // namespace

PortAudioBackend::PortAudioBackend() : state_(std::make_shared<State>()) {}
PortAudioBackend::~PortAudioBackend() = default;

PlatformResult<std::vector<std::unique_ptr<AudioDevice>>> PortAudioBackend::input_devices() {
  std::lock_guard lock(state_->mutex);
  if (state_->open_streams == 0 && state_->initialized) {
    Pa_Terminate();
    state_->initialized = false;
  }
  if (!state_->initialized) {
    static std::once_flag routed;
    std::call_once(routed, route_library_messages_to_log);
    if (const PaError started = Pa_Initialize(); started != paNoError) {
      if (means_no_device(started)) return std::vector<std::unique_ptr<AudioDevice>>{};
      return std::unexpected(pa_error(started));
    }
    state_->initialized = true;
    ++state_->generation;
  }

  PaHostApiIndex api = Pa_HostApiTypeIdToHostApiIndex(paWASAPI);
  const bool wasapi = api >= 0;
  if (!wasapi) api = Pa_GetDefaultHostApi();
  std::vector<std::unique_ptr<AudioDevice>> devices;
  if (api < 0) {
    if (means_no_device(api)) return devices;
    return std::unexpected(pa_error(api));
  }
  const PaHostApiInfo* host = Pa_GetHostApiInfo(api);
  if (host == nullptr) return devices;
  for (int i = 0; i < host->deviceCount; ++i) {
    const PaDeviceIndex index = Pa_HostApiDeviceIndexToDeviceIndex(api, i);
    if (index < 0) continue;
    const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
    if (info == nullptr || info->maxInputChannels <= 0) continue;
    devices.push_back(std::make_unique<PortAudioDevice>(state_->generation, index, *info, wasapi));
  }
  return devices;
}

PlatformResult<std::unique_ptr<AudioStream>> PortAudioBackend::build_input_stream(const AudioDevice& device,
                                                                                  const AudioInputConfig& config,
                                                                                  AudioDataCallback on_data,
                                                                                  AudioErrorCallback on_error) {
  const auto format = pa_format(on_data);
  if (!format) return std::unexpected(PlatformError::os("unsupported sample format"));
  const auto* ours = dynamic_cast<const PortAudioDevice*>(&device);
  {
    std::lock_guard lock(state_->mutex);
    if (ours == nullptr || !state_->initialized || ours->generation() != state_->generation) {
      return std::unexpected(PlatformError::os(std::string(kListChangedText)));
    }
    ++state_->open_streams;  // the stream's destructor gives it back, also when opening fails
  }
  auto stream = std::make_unique<PortAudioStream>(state_, std::max<std::size_t>(config.channels, 1), std::move(on_data),
                                                  std::move(on_error));
  if (auto opened = stream->open(ours->index(), ours->latency(), *format, config.sample_rate); !opened) {
    return std::unexpected(opened.error());
  }
  return stream;
}

}  // namespace brindlepot::platform
