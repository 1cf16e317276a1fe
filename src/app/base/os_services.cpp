#include "app/base/os_services.h"

#include "platform/portaudio_backend.h"

#ifdef _WIN32
#include "windows/data_protection.h"
#include "windows/known_folder.h"
#include "windows/process_launcher.h"
#else
#include "platform/mock/mock_adapter.h"
#include "platform/posix_process_launcher.h"
#include "platform/xdg_known_folders.h"
#endif

namespace brindlepot::app {

OsServices make_os_services() {
  OsServices services;
  // PortAudio serves both systems: WASAPI on Windows, ALSA elsewhere.
  services.audio = std::make_shared<platform::PortAudioBackend>();
#ifdef _WIN32
  services.known_folders = std::make_unique<windows::Win32KnownFolders>();
  services.data_protection = std::make_unique<windows::Win32DataProtection>();
  services.process_launcher = std::make_unique<windows::Win32ProcessLauncher>();
  services.make_platform = [](bool) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
    return std::unexpected(platform::PlatformError::unsupported("the Windows adapter is not part of this build"));
  };
#else
  services.known_folders = std::make_unique<platform::XdgKnownFolders>();
  services.process_launcher = std::make_unique<platform::PosixProcessLauncher>();
  services.make_platform =
      [](bool crossing_effect) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
    platform::MockPlatformOptions options;
    options.watchdog_thread = true;
    options.crossing_effect = crossing_effect;
    return std::make_unique<platform::MockAdapter>(options);
  };
#endif
  return services;
}

const OsServices& os_services() {
  static const OsServices services = make_os_services();
  return services;
}

}  // namespace brindlepot::app
