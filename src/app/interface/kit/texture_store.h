#pragma once

// Where the interface keeps its images on the GPU, by name. The OpenGL store lives with the
// window shell; tests use a recording fake. Textures always clamp at the edges.
#include <cstdint>
#include <string_view>

#include "platform/image/png_image.h"

namespace brindlepot::app {

enum class TextureFilter : std::uint8_t { Linear, Nearest };

struct TextureOptions {
  TextureFilter filter = TextureFilter::Linear;
  bool mipmaps = false;
  // The pixels' colour is already multiplied by their alpha (lettering masks); the store turns
  // them into the toolkit's straight alpha when it uploads.
  bool premultiplied = false;
  bool operator==(const TextureOptions&) const = default;
};

// The toolkit's identity of a texture and its size in pixels; id 0 is no texture.
struct TextureHandle {
  std::uint64_t id = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TextureHandle&) const = default;
};

class TextureStore {
 public:
  virtual ~TextureStore() = default;
  virtual TextureHandle create(std::string_view name, const platform::RgbaImage& image, TextureOptions options) = 0;
  // The same name keeps its identity; only the image (and its size) changes.
  virtual TextureHandle replace(std::string_view name, const platform::RgbaImage& image, TextureOptions options) = 0;
  virtual void free(std::string_view name) = 0;
};

}  // namespace brindlepot::app
