/*
 * Takes the interface's state apart in a fixed order and finds a default name for the computer.
 */
#include "app/interface/desktop_app.h"

#include <utility>

#include "app/interface/brand_text.h"
#include "core/base/environment.h"

namespace brindlepot::app {
namespace {

constexpr std::string_view kFallbackComputerName = "My Windows PC";

}  // namespace

DesktopApp::~DesktopApp() {
  // C++ would let go of the members last-declared first; the order here is the state's own.
  stop_runtime();
  // The runtime has finished its stop sequence by now, so it is no longer running while the
  // textures and settings below are released.
  stop_discovery();
  const auto free_texture = [this](std::string_view name, TextureHandle& texture) {
    // A texture that was never loaded, or a missing store, skips the free; the handle is cleared
    // either way.
    if (textures != nullptr && texture) textures->free(name);
    texture = {};
  };
  free_texture(kWordmarkTextureName, wordmark_texture);
  free_texture(kOnLetteringTextureName, on_lettering_texture);
  film = Film();
  tray.reset();
  pause_reason.reset();
  free_texture(kBrandIconTextureName, brand_icon_texture);
  for (std::size_t pass = 0; pass < neon_textures.size(); ++pass) {
    free_texture(std::string(kNeonTexturePrefix) + std::to_string(pass), neon_textures[pass]);
  }
  burst_demo.reset();
  settings.reset();
}

std::string default_computer_name() {
  // The first variable that yields a value wins, with the fixed name as the last resort.
  if (auto name = core::environment_text("COMPUTERNAME")) return std::move(*name);
  if (auto name = core::environment_text("HOSTNAME")) return std::move(*name);
  return std::string(kFallbackComputerName);
}

}  // namespace brindlepot::app
