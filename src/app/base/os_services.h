#pragma once

#include <functional>
#include <memory>

#include "platform/audio_backend.h"
#include "platform/data_protection.h"
#include "platform/known_folders.h"
#include "platform/platform_adapter.h"
#include "platform/platform_error.h"
#include "platform/process_launcher.h"

namespace brindlepot::app {

// Makes the platform back-end of a starting runtime; `crossing_effect` off asks for a do-nothing
// crossing overlay.
using PlatformFactory =
    std::function<platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>>(bool crossing_effect)>;

// The services of the system the program runs on, as platform interfaces. Application code
// reaches the system only through these, so it needs no system headers of its own.
struct OsServices {
  std::unique_ptr<platform::KnownFolders> known_folders;
  // None where the system has no per-user data protection.
  std::unique_ptr<platform::DataProtection> data_protection;
  std::unique_ptr<platform::ProcessLauncher> process_launcher;
  // Microphones; shared with each recording's thread.
  std::shared_ptr<platform::AudioBackend> audio;
  // The mock computer on systems other than Windows (with its lease watchdog on a thread, as
  // the program needs); on Windows an Unsupported error until the Windows adapter is wired in.
  PlatformFactory make_platform;
};

// The one place that picks the implementations for the system this build is for.
OsServices make_os_services();

// make_os_services, made once for the whole process.
const OsServices& os_services();

}  // namespace brindlepot::app
