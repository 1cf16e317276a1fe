#pragma once

// A TextureStore that keeps every call, for tests that look at what would reach the GPU.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/interface/kit/texture_store.h"

namespace brindlepot::test {

class RecordingTextureStore final : public app::TextureStore {
 public:
  enum class Call : std::uint8_t { Create, Replace, Free };
  struct Entry {
    Call call;
    std::string name;
    platform::RgbaImage image;  // empty for Free
    app::TextureOptions options;
  };

  app::TextureHandle create(std::string_view name, const platform::RgbaImage& image,
                            app::TextureOptions options) override {
    calls.push_back({Call::Create, std::string(name), image, options});
    ids.push_back(std::string(name));
    return {ids.size(), image.width, image.height};
  }

  app::TextureHandle replace(std::string_view name, const platform::RgbaImage& image,
                             app::TextureOptions options) override {
    calls.push_back({Call::Replace, std::string(name), image, options});
    for (std::size_t i = 0; i < ids.size(); ++i) {
      if (ids[i] == name) return {i + 1, image.width, image.height};
    }
    return {};
  }

  void free(std::string_view name) override { calls.push_back({Call::Free, std::string(name), {}, {}}); }

  std::vector<Entry> calls;

 private:
  std::vector<std::string> ids;  // a texture's id is its place here, plus one
};

}  // namespace brindlepot::test
