#include "app/base/os_services.h"

#include "platform/portaudio_backend.h"

#ifdef _WIN32
#include "windows/browser_opener.h"
#include "windows/caller_console.h"
#include "windows/data_protection.h"
#include "windows/file_revealer.h"
#include "windows/instance_guard_ops.h"
#include "windows/known_folder.h"
#include "windows/private_files.h"
#include "windows/process_launcher.h"
#include "windows/tray_window.h"
#include "windows/window_system_libraries.h"
#include "windows/windows_adapter.h"
#ifdef VELNOR_TEST_CONTROL
#include "windows/windows_test_control.h"
#endif
#else
#include "platform/browser_opener.h"
#include "platform/file_revealer.h"
#include "platform/mock/mock_adapter.h"
#include "platform/mock/mock_platform_keeper.h"
#ifdef VELNOR_TEST_CONTROL
#include "platform/mock/mock_test_control.h"
#endif
#include "platform/posix_private_files.h"
#include "platform/posix_process_launcher.h"
#include "platform/sole_copy_ops.h"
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
  services.private_files = std::make_unique<windows::Win32PrivateFiles>();
  services.file_revealer = std::make_unique<windows::Win32FileRevealer>();
  services.browser_opener = std::make_unique<windows::Win32BrowserOpener>();
  services.make_platform =
      [](bool crossing_effect) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
    return std::make_unique<windows::WindowsAdapter>(crossing_effect);
  };
  services.guard_ops = std::make_unique<windows::Win32ProcessOps>();
  services.guard_ui = std::make_unique<windows::Win32GuardUi>();
  services.start_tray = [](const platform::RgbaImage& icon, platform::RepaintHandle repaint) {
    return windows::start_tray(icon, std::move(repaint));
  };
  services.borrow_caller_console = windows::borrow_caller_console;
  services.keep_window_libraries = windows::keep_game_controller_library;
#ifdef VELNOR_TEST_CONTROL
  services.platform_test_control = std::make_shared<windows::WindowsTestControl>();
#endif
#else
  services.known_folders = std::make_unique<platform::XdgKnownFolders>();
  services.process_launcher = std::make_unique<platform::PosixProcessLauncher>();
  services.private_files = std::make_unique<platform::PosixPrivateFiles>();
  services.file_revealer = std::make_unique<platform::NoFileRevealer>();
  services.browser_opener = std::make_unique<platform::XdgBrowserOpener>(*services.process_launcher);
  // Every adapter of the program shares one permission state, as the real system's permission
  // is the user's; the keeper also lets the test-control endpoint reach the runtime's adapter.
  platform::MockPlatformOptions options;
  options.watchdog_thread = true;
  auto keeper = std::make_shared<platform::MockPlatformKeeper>(options);
  services.make_platform =
      [keeper](bool crossing_effect) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
    return keeper->make(crossing_effect);
  };
#ifdef VELNOR_TEST_CONTROL
  services.platform_test_control = std::make_shared<platform::MockTestControl>(keeper);
#endif
  services.guard_ops = std::make_unique<platform::SoleCopyProcessOps>();
  services.guard_ui = std::make_unique<platform::StreamGuardUi>(stderr);
#endif
  return services;
}

const OsServices& os_services() {
  static const OsServices services = make_os_services();
  return services;
}

}  // namespace brindlepot::app
