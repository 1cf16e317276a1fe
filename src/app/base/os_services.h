#pragma once

#include <functional>
#include <memory>

#include "platform/audio_backend.h"
#include "platform/browser_opener.h"
#include "platform/caller_console.h"
#include "platform/data_protection.h"
#include "platform/file_revealer.h"
#include "platform/instance_guard.h"
#include "platform/known_folders.h"
#include "platform/platform_adapter.h"
#include "platform/platform_error.h"
#include "platform/platform_test_control.h"
#include "platform/private_files.h"
#include "platform/process_launcher.h"
#include "platform/tray_handle.h"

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
  std::unique_ptr<platform::PrivateFiles> private_files;
  std::unique_ptr<platform::FileRevealer> file_revealer;
  // Declared after the launcher, which the opener may use.
  std::unique_ptr<platform::BrowserOpener> browser_opener;
  // Microphones; shared with each recording's thread.
  std::shared_ptr<platform::AudioBackend> audio;
  // The Windows adapter on Windows; elsewhere the mock computer (with its lease watchdog on a
  // thread, as the program needs).
  PlatformFactory make_platform;
  // The single-running-copy guard's system and messages; off Windows the guard always proceeds.
  std::unique_ptr<platform::ProcessOps> guard_ops;
  std::unique_ptr<platform::GuardUi> guard_ui;
  // Empty where the system has no notification area (the interface then runs without a tray).
  platform::TrayStarter start_tray;
  // Where reports for the caller go when the program has no console of its own (Windows); empty
  // elsewhere.
  platform::CallerConsole borrow_caller_console;
  // Called once before the window opens: keeps libraries the window system loads and unloads
  // itself in the process until it ends (Windows: the game-controller library, whose own thread
  // can outlive its unload); empty elsewhere.
  std::function<void()> keep_window_libraries;
  // The test driver's hand on the platform; only a build with the test-control endpoint has one.
  std::shared_ptr<platform::PlatformTestControl> platform_test_control;
};

// The one place that picks the implementations for the system this build is for.
OsServices make_os_services();

// make_os_services, made once for the whole process.
const OsServices& os_services();

}  // namespace brindlepot::app
