#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/interface/kit/texture_store.h"

namespace brindlepot::app {

// Textures of the main window's OpenGL context; used only on the thread where that context is
// current, and dropped before the context goes.
class GlTextureStore final : public TextureStore {
 public:
  GlTextureStore() = default;
  GlTextureStore(const GlTextureStore&) = delete;
  GlTextureStore& operator=(const GlTextureStore&) = delete;
  ~GlTextureStore() override;

  TextureHandle create(std::string_view name, const platform::RgbaImage& image, TextureOptions options) override;
  TextureHandle replace(std::string_view name, const platform::RgbaImage& image, TextureOptions options) override;
  void free(std::string_view name) override;

 private:
  std::map<std::string, std::uint32_t, std::less<>> textures_;
};

}  // namespace brindlepot::app
