#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/base/named_choice.h"
#include "platform/platform_error.h"

// Microphone input as an OS service: the few operations dictation needs of an audio library.
// Failures are PlatformError::os with the library's own text.
namespace brindlepot::platform {

// Sample formats as audio libraries name them; dictation converts four of them.
enum class SampleFormat : std::uint8_t { I8, I16, I24, I32, I64, U8, U16, U24, U32, U64, F32, F64, DsdU8, DsdU16, DsdU32 };

// A device's own input configuration.
struct AudioInputConfig {
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  SampleFormat format = SampleFormat::F32;

  bool operator==(const AudioInputConfig&) const = default;
};

// One block of interleaved samples, typed by the stream's format; called on the library's thread.
using AudioDataCallback = std::variant<std::function<void(std::span<const std::int16_t>)>,
                                       std::function<void(std::span<const std::int32_t>)>,
                                       std::function<void(std::span<const std::uint16_t>)>,
                                       std::function<void(std::span<const float>)>>;
// A failure the running stream reports; the stream goes on.
using AudioErrorCallback = std::function<void(std::string_view text)>;

// A capture device as the listing found it.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual PlatformResult<std::string> name() const = 0;
  virtual PlatformResult<AudioInputConfig> default_input_config() const = 0;
};

// A built input stream. Dropping it stops the audio: no callback runs once the destructor returned.
class AudioStream {
 public:
  virtual ~AudioStream() = default;
  virtual PlatformResult<> start() = 0;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // The capture devices, in the library's order.
  virtual PlatformResult<std::vector<std::unique_ptr<AudioDevice>>> input_devices() = 0;
  // An input stream of `device` at `config`'s channel count and rate and the library's default
  // buffer size, delivering `config.format` to the matching alternative of `on_data`.
  virtual PlatformResult<std::unique_ptr<AudioStream>> build_input_stream(const AudioDevice& device,
                                                                           const AudioInputConfig& config,
                                                                           AudioDataCallback on_data,
                                                                           AudioErrorCallback on_error) = 0;
};

}  // namespace brindlepot::platform

template <>
struct brindlepot::core::ChoiceNames<brindlepot::platform::SampleFormat> {
  static constexpr std::array<std::string_view, 15> kNames{"I8",  "I16", "I24", "I32", "I64",   "U8",     "U16",   "U24",
                                                           "U32", "U64", "F32", "F64", "DsdU8", "DsdU16", "DsdU32"};
};
