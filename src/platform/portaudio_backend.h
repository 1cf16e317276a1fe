#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/audio_backend.h"

namespace brindlepot::platform {

// Microphones through PortAudio, the same code on every system. Devices come from one host API
// so each appears once: WASAPI when PortAudio offers it, otherwise its default (ALSA on Linux,
// WMME on a Windows without WASAPI). Streams deliver 32-bit float, converted by PortAudio from
// whatever the device gives.
//
// PortAudio learns the devices when it starts, so a listing made while no stream is open starts
// it again, and a microphone plugged in later shows up; a device from an older listing is refused.
class PortAudioBackend final : public AudioBackend {
 public:
  PortAudioBackend();
  ~PortAudioBackend() override;
  PortAudioBackend(const PortAudioBackend&) = delete;
  PortAudioBackend& operator=(const PortAudioBackend&) = delete;

  PlatformResult<std::vector<std::unique_ptr<AudioDevice>>> input_devices() override;
  PlatformResult<std::unique_ptr<AudioStream>> build_input_stream(const AudioDevice& device,
                                                                  const AudioInputConfig& config,
                                                                  AudioDataCallback on_data,
                                                                  AudioErrorCallback on_error) override;

  // Shared between the backend and its streams.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace brindlepot::platform
