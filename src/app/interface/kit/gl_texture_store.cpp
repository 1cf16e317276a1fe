#include "app/interface/kit/gl_texture_store.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <vector>

// Windows' own OpenGL headers stop at version 1.1.
#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace brindlepot::app {
namespace {

// A GL 3 entry point: Windows' opengl32 exports only version 1.1, so it is looked up in the
// current context.
void generate_mipmaps() {
  using GenerateMipmap = void (*)(GLenum);
  static const auto generate = reinterpret_cast<GenerateMipmap>(glfwGetProcAddress("glGenerateMipmap"));
  if (generate != nullptr) generate(GL_TEXTURE_2D);
}

std::vector<std::uint8_t> straight_alpha(const std::vector<std::uint8_t>& premultiplied) {
  std::vector<std::uint8_t> out(premultiplied);
  for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
    const unsigned alpha = out[i + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      out[i + c] = alpha == 0 ? 0 : static_cast<std::uint8_t>(std::min(255U, (out[i + c] * 255U + alpha / 2) / alpha));
    }
  }
  return out;
}

void upload(std::uint32_t texture, const platform::RgbaImage& image, TextureOptions options) {
  glBindTexture(GL_TEXTURE_2D, texture);
  const GLint magnify = options.filter == TextureFilter::Linear ? GL_LINEAR : GL_NEAREST;
  GLint minify = magnify;
  if (options.mipmaps) minify = options.filter == TextureFilter::Linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minify);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magnify);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const std::vector<std::uint8_t> straight = options.premultiplied ? straight_alpha(image.pixels) : std::vector<std::uint8_t>{};
  const std::uint8_t* pixels = options.premultiplied ? straight.data() : image.pixels.data();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(image.width), static_cast<GLsizei>(image.height), 0,
               GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  if (options.mipmaps) generate_mipmaps();
}

}  // namespace

GlTextureStore::~GlTextureStore() {
  for (auto& [name, texture] : textures_) glDeleteTextures(1, &texture);
}

TextureHandle GlTextureStore::create(std::string_view name, const platform::RgbaImage& image, TextureOptions options) {
  free(name);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  upload(texture, image, options);
  textures_.emplace(std::string(name), texture);
  return {texture, image.width, image.height};
}

TextureHandle GlTextureStore::replace(std::string_view name, const platform::RgbaImage& image, TextureOptions options) {
  const auto found = textures_.find(name);
  if (found == textures_.end()) return create(name, image, options);
  upload(found->second, image, options);
  return {found->second, image.width, image.height};
}

void GlTextureStore::free(std::string_view name) {
  const auto found = textures_.find(name);
  if (found == textures_.end()) return;
  glDeleteTextures(1, &found->second);
  textures_.erase(found);
}

}  // namespace brindlepot::app
