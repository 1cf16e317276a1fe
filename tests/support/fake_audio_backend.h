#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "platform/audio_backend.h"

namespace brindlepot::test {

// An audio library that plays recorded samples: devices as the test describes them, and streams
// that the test feeds from its own thread, in 10 ms blocks like a real device. Feeding and dropping
// a stream take one lock, so no block arrives once the stream is gone.
class FakeAudioBackend final : public platform::AudioBackend {
 public:
  struct Device {
    std::optional<std::string> name;  // none: the name cannot be read
    platform::PlatformResult<platform::AudioInputConfig> config = platform::AudioInputConfig{2, 48000, platform::SampleFormat::I16};
  };

  std::vector<Device> devices;
  std::optional<std::string> list_error;
  std::optional<std::string> build_error;
  std::optional<std::string> start_error;
  bool throw_on_list = false;
  // Runs inside every listing, as the time a real library takes (a test's clock moving on).
  std::function<void()> while_listing;

  platform::PlatformResult<std::vector<std::unique_ptr<platform::AudioDevice>>> input_devices() override {
    if (while_listing) while_listing();
    if (throw_on_list) throw std::runtime_error("the audio library broke");
    if (list_error) return std::unexpected(platform::PlatformError::os(*list_error));
    std::vector<std::unique_ptr<platform::AudioDevice>> out;
    for (std::size_t i = 0; i < devices.size(); ++i) out.push_back(std::make_unique<FakeDevice>(devices[i], i));
    return out;
  }

  platform::PlatformResult<std::unique_ptr<platform::AudioStream>> build_input_stream(
      const platform::AudioDevice& device, const platform::AudioInputConfig& config, platform::AudioDataCallback on_data,
      platform::AudioErrorCallback on_error) override {
    if (build_error) return std::unexpected(platform::PlatformError::os(*build_error));
    std::lock_guard lock(shared_->mutex);
    shared_->built_device = static_cast<const FakeDevice&>(device).position;
    shared_->config = config;
    shared_->on_data = std::move(on_data);
    shared_->on_error = std::move(on_error);
    shared_->streams_built += 1;
    return std::make_unique<FakeStream>(shared_, start_error);
  }

  // Which device (its place in `devices`) the last stream was built for, and at what.
  std::optional<std::size_t> built_device() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->built_device;
  }
  platform::AudioInputConfig built_config() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->config;
  }
  bool stream_alive() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->alive;
  }

  // Hands `samples` (interleaved) to the running stream in blocks of `block_frames`; false when
  // there is no running stream of that sample type.
  template <class Sample>
  bool play(std::span<const Sample> samples, std::size_t block_frames) {
    std::lock_guard lock(shared_->mutex);
    const auto* callback = std::get_if<std::function<void(std::span<const Sample>)>>(&shared_->on_data);
    if (!shared_->alive || !shared_->started || callback == nullptr) return false;
    const std::size_t block = block_frames * std::max<std::size_t>(shared_->config.channels, 1);
    for (std::size_t at = 0; at < samples.size(); at += block) {
      (*callback)(samples.subspan(at, std::min(block, samples.size() - at)));
    }
    return true;
  }
  // One 10 ms block after another, as a device at the stream's rate delivers them.
  template <class Sample>
  bool play(const std::vector<Sample>& samples) {
    return play(std::span<const Sample>(samples), built_config().sample_rate / 100);
  }
  bool report_error(std::string_view text) {
    std::lock_guard lock(shared_->mutex);
    if (!shared_->alive || !shared_->on_error) return false;
    shared_->on_error(text);
    return true;
  }

 private:
  struct Shared {
    mutable std::mutex mutex;
    std::optional<std::size_t> built_device;
    platform::AudioInputConfig config;
    platform::AudioDataCallback on_data;
    platform::AudioErrorCallback on_error;
    bool alive = false;
    bool started = false;
    int streams_built = 0;
  };

  struct FakeDevice final : platform::AudioDevice {
    FakeDevice(Device d, std::size_t p) : described(std::move(d)), position(p) {}
    platform::PlatformResult<std::string> name() const override {
      if (!described.name) return std::unexpected(platform::PlatformError::os("no name"));
      return *described.name;
    }
    platform::PlatformResult<platform::AudioInputConfig> default_input_config() const override { return described.config; }
    Device described;
    std::size_t position;
  };

  struct FakeStream final : platform::AudioStream {
    FakeStream(std::shared_ptr<Shared> s, std::optional<std::string> fail) : shared(std::move(s)), start_error(std::move(fail)) {
      shared->alive = true;
    }
    ~FakeStream() override {
      std::lock_guard lock(shared->mutex);
      shared->alive = false;
      shared->started = false;
      shared->on_data = {};
      shared->on_error = {};
    }
    platform::PlatformResult<> start() override {
      if (start_error) return std::unexpected(platform::PlatformError::os(*start_error));
      std::lock_guard lock(shared->mutex);
      shared->started = true;
      return {};
    }
    std::shared_ptr<Shared> shared;
    std::optional<std::string> start_error;
  };

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// Interleaved samples of one type from a headerless file.
template <class Sample>
std::vector<Sample> read_raw_samples(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Sample> samples(bytes.size() / sizeof(Sample));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(Sample));
  return samples;
}

}  // namespace brindlepot::test
