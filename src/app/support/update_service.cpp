/*
 * Runs the updater's state machine: check() and install() test the current status, publish the new
 * one and hand the work to a detached thread, which publishes the result through its own copy of
 * the service. The copies point to one Shared, where a mutex guards the status and another the
 * time of the last check. A successful check leads to Available or UpToDate, and install() acts
 * only on Available.
 */
#include "app/support/update_service.h"

#include <mutex>

#include <fmt/format.h>

#include "app/base/os_services.h"
#include "app/support/update_install.h"
#include "core/base/app_version.h"
#include "core/base/debug_text.h"
#include "core/base/log.h"
#include "core/deployment.h"

namespace brindlepot::app {

// `source` and `system` are written only by the constructor, before any copy of the service
// exists, so they are read without a lock.
struct UpdateService::Shared {
  UpdateSource source;
  UpdateSystem system;
  // The two locks are never held together.
  mutable std::mutex status_mutex;
  UpdateStatus status;
  std::mutex last_check_mutex;
  // Empty until the first check, which is therefore never held back by the interval.
  std::optional<core::Instant> last_check;
};

std::string debug_text(const UpdateStatus& status) {
  using State = UpdateStatus::State;
  switch (status.state) {
    case State::Disabled: return "Disabled";
    case State::Idle: return "Idle";
    case State::Checking: return "Checking";
    case State::UpToDate: return "UpToDate";
    case State::Available:
      // An Available status built without a manifest prints "Available(?)" instead of reading an
      // empty optional.
      return fmt::format("Available({})", status.manifest ? core::debug_quoted(status.manifest->version) : "?");
    case State::Downloading: return fmt::format("Downloading({})", status.percent);
    case State::Installing: return "Installing";
    case State::Failed: return fmt::format("Failed({})", core::debug_quoted(status.message));
  }
  return "?";
}

// If the key does not parse, signing_key stays empty, enabled() is false and the service starts as
// Disabled.
UpdateSource deployed_update_source() {
  return UpdateSource{std::string(core::kUpdateHost), parse_signing_key(core::kUpdateSigningKey), std::nullopt};
}

// The launcher and files are borrowed pointers; os_services() keeps ownership.
UpdateSystem system_update_parts() {
  const OsServices& services = os_services();
  return UpdateSystem{&core::system_clock(), core::system_thread_spawner(), services.process_launcher.get(),
                      services.private_files.get()};
}

UpdateService::UpdateService() : UpdateService(deployed_update_source(), system_update_parts()) {}

UpdateService::UpdateService(UpdateSource source, UpdateSystem system) : shared_(std::make_shared<Shared>()) {
  // The status must be worked out before the next line moves `source` away.
  shared_->status = UpdateStatus::of(source.enabled() ? UpdateStatus::State::Idle : UpdateStatus::State::Disabled);
  shared_->source = std::move(source);
  shared_->system = std::move(system);
}

UpdateStatus UpdateService::status() const {
  std::lock_guard lock(shared_->status_mutex);
  return shared_->status;
}

void UpdateService::set_status(UpdateStatus status) const {
  std::lock_guard lock(shared_->status_mutex);
  shared_->status = std::move(status);
}

std::string UpdateService::manifest_url() const { return "https://" + shared_->source.host + "/beta.json"; }
const UpdateSource& UpdateService::source() const { return shared_->source; }
const UpdateSystem& UpdateService::system() const { return shared_->system; }

void UpdateService::check(bool force) const {
  using State = UpdateStatus::State;
  // A running job or a disabled service ends the call here. From Available a new check goes ahead,
  // and the offered manifest is dropped when Checking replaces it.
  switch (status().state) {
    case State::Disabled:
    case State::Checking:
    case State::Downloading:
    case State::Installing: return;
    default: break;
  }
  {
    std::lock_guard lock(shared_->last_check_mutex);
    const core::Instant now = shared_->system.clock->now();
    // A stored time in the future counts as a check that just ran.
    if (!force && shared_->last_check &&
        (now < *shared_->last_check || now - *shared_->last_check < kUpdateCheckInterval)) {
      return;
    }
    // Stored before the thread starts, so a check that fails also holds back unforced ones for the
    // whole interval.
    shared_->last_check = now;
  }
  // Must come before the thread starts; set afterwards, it could overwrite the result of a quick
  // check and leave the status at Checking.
  set_status(UpdateStatus::of(State::Checking));
  auto thread = shared_->system.spawn_thread("velnor-update-check",
                                             [service = *this, url = manifest_url()]() mutable {
                                               run_update_check(std::move(service), std::move(url));
                                             });
  if (!thread) {
    set_status(UpdateStatus::failed(UpdateError(UpdateError::Kind::CheckNotStarted, thread.error().message()).message()));
    return;
  }
  // Nobody joins the thread. The service copy captured above keeps Shared alive until the thread
  // ends.
  thread->detach();
}

void UpdateService::install() const {
  const UpdateStatus current = status();
  if (current.state != UpdateStatus::State::Available || !current.manifest || !current.manifest->windows) return;
  // Copied because the Downloading status set next carries no manifest. That status also makes a
  // later install() return early.
  Asset asset = *current.manifest->windows;
  set_status(UpdateStatus::downloading(0));
  auto thread = shared_->system.spawn_thread("velnor-update-install", [service = *this, asset]() mutable {
    run_update_install(std::move(service), asset.url, asset.sha256);
  });
  if (!thread) {
    set_status(
        UpdateStatus::failed(UpdateError(UpdateError::Kind::InstallNotStarted, thread.error().message()).message()));
    return;
  }
  thread->detach();
}

// Offers only a strictly newer version, so the running version published again, or an older one,
// gives UpToDate. So does a manifest with only a macOS asset.
UpdateStatus decide_update(Manifest manifest) {
  const auto offered = core::pack_version(manifest.version);
  const auto running = core::pack_version(core::kAppVersion);
  if (offered && running && *offered > *running && manifest.windows) return UpdateStatus::available(std::move(manifest));
  return UpdateStatus::of(UpdateStatus::State::UpToDate);
}

// Each failure, from creating the client to parsing the manifest, ends in the one Failed branch
// below, so the status does not stay at Checking.
void run_update_check(UpdateService service, std::string manifest_url) {
  const auto outcome = [&]() -> std::expected<Manifest, UpdateError> {
    auto client = HttpClient::create(HttpClientOptions{.ca_file = service.source().ca_file});
    if (!client) return std::unexpected(UpdateError(UpdateError::Kind::Unreachable, client.error().message()));
    // The key is there: a disabled service never starts a check.
    return fetch_signed_manifest(*client, manifest_url, *service.source().signing_key);
  }();
  if (!outcome) {
    const std::string message = outcome.error().message();
    core::log::info(kUpdateLogTarget, "update check failed", {{"error", message}});
    service.set_status(UpdateStatus::failed(message));
    return;
  }
  service.set_status(decide_update(*outcome));
}

}  // namespace brindlepot::app
