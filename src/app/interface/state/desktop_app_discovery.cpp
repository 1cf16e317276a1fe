#include <fmt/format.h>

#include <utility>

#include "app/interface/state/desktop_app.h"
#include "app/runtime/runtime_error_message.h"
#include "net/identity/device_identity.h"

namespace brindlepot::app {
namespace {

std::expected<net::DiscoveryHandle, AppError> start_discovery_for(const core::Config& settings,
                                                                 const ConfigFolderLookup& config_folder,
                                                                 const net::SecretProtector& protector,
                                                                 const DiscoveryStarter& start) {
  auto found = config_folder();
  if (!found) return std::unexpected(std::move(found).error());
  auto folder = ensure_dir(*found);
  if (!folder) return std::unexpected(std::move(folder).error());
  auto identity = net::load_or_create_identity(*folder, settings.device_name, protector);
  if (!identity) return std::unexpected(AppError(identity.error().message(), identity.error()));
  auto handle = start(net::Beacon::create(identity->device_id, identity->device_name, settings.network.port),
                      settings.network.discovery_port);
  if (!handle) {
    return std::unexpected(AppError(fmt::format("could not start discovery: {}", handle.error().message()),
                                    handle.error()));
  }
  return std::move(*handle);
}

}  // namespace

void DesktopApp::start_discovery() {
  if (!agreement_accepted || discovery || !settings) return;
  const RuntimeParts parts = runtime_parts();
  auto started = start_discovery_for(*settings, config_folder, *parts.identity_protector, discovery_starter);
  if (!started) {
    notice = runtime_error_message(started.error());
    return;
  }
  discovery.emplace(std::move(*started));
}

void DesktopApp::stop_discovery() { discovery.reset(); }

}  // namespace brindlepot::app
