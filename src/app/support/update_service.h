#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/support/update_manifest.h"
#include "core/base/clock.h"
#include "core/base/thread_spawner.h"
#include "platform/private_files.h"
#include "platform/process_launcher.h"

namespace brindlepot::app {

inline constexpr std::string_view kUpdateLogTarget = "brindlepot_app::update";

// Unforced checks run at most this often.
inline constexpr core::Duration kUpdateCheckInterval = std::chrono::seconds(21'600);

// The updater's state as the interface reads it. Only the fields of the current state carry
// meaning: `manifest` while Available, `percent` while Downloading, `message` when Failed.
struct UpdateStatus {
  enum class State : std::uint8_t { Disabled, Idle, Checking, UpToDate, Available, Downloading, Installing, Failed };

  State state = State::Idle;
  std::optional<Manifest> manifest;
  std::uint8_t percent = 0;
  std::string message;

  static UpdateStatus of(State state) { return {state, std::nullopt, 0, {}}; }
  static UpdateStatus available(Manifest manifest) { return {State::Available, std::move(manifest), 0, {}}; }
  static UpdateStatus downloading(std::uint8_t percent) { return {State::Downloading, std::nullopt, percent, {}}; }
  static UpdateStatus failed(std::string message) { return {State::Failed, std::nullopt, 0, std::move(message)}; }

  bool operator==(const UpdateStatus&) const = default;
};

// "Available", "Failed(\"…\")" and so on, for test output and logs.
std::string debug_text(const UpdateStatus& status);

// Where updates come from. A source without a host or a key is disabled.
struct UpdateSource {
  std::string host;
  std::optional<UpdateSigningKey> signing_key;
  // Roots to trust instead of the system's (tests).
  std::optional<std::filesystem::path> ca_file;

  bool enabled() const { return !host.empty() && signing_key.has_value(); }
};

// The host and key this build was made with.
UpdateSource deployed_update_source();

// What the updater reaches of the system; all of it must outlive every thread it starts, so the
// program passes its process-long services.
struct UpdateSystem {
  const core::Clock* clock = nullptr;
  core::ThreadSpawner spawn_thread;
  platform::ProcessLauncher* launcher = nullptr;
  const platform::PrivateFiles* files = nullptr;
};

// The system clock, thread spawner and OS services.
UpdateSystem system_update_parts();

// The interface's handle of the updater. Copies share the status and the time of the last
// check; each worker thread holds its own copy, so both outlive the interface's handle.
class UpdateService {
 public:
  // The deployed source on the real system.
  UpdateService();
  UpdateService(UpdateSource source, UpdateSystem system);

  UpdateStatus status() const;
  void set_status(UpdateStatus status) const;

  // Starts a check unless one runs, an installation runs, updates are disabled or (unforced)
  // the last check began less than kUpdateCheckInterval ago. A forced check restarts the period.
  void check(bool force) const;
  // Downloads and starts the Windows installer of an Available manifest; otherwise nothing.
  void install() const;

  // "https://" + host + "/beta.json".
  std::string manifest_url() const;
  const UpdateSource& source() const;
  const UpdateSystem& system() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

// The check thread's body: fetch, verify and decide.
void run_update_check(UpdateService service, std::string manifest_url);

// Available for a newer version with a Windows asset, else UpToDate (also when a version has no
// code).
UpdateStatus decide_update(Manifest manifest);

}  // namespace brindlepot::app
