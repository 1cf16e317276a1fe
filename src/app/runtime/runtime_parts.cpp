#include "app/runtime/runtime_parts.h"

#include <utility>

#include "net/realtime/quic_realtime_factory.h"

#ifdef _WIN32
#include "windows/data_protection.h"
#else
#include "platform/mock/mock_adapter.h"
#endif

namespace brindlepot::app {

#ifdef _WIN32
namespace {

// The identity key wrapped for the current Windows user.
class DataProtectionSecretProtector final : public net::SecretProtector {
 public:
  bool protects() const override { return true; }
  std::expected<std::vector<std::uint8_t>, net::NetError> protect(std::span<const std::uint8_t> secret) const override {
    auto wrapped = windows::protect_for_current_user(secret);
    if (!wrapped) return std::unexpected(net::NetError::io(wrapped.error()));
    return std::move(*wrapped);
  }
  std::expected<std::vector<std::uint8_t>, net::NetError> unprotect(
      std::span<const std::uint8_t> stored) const override {
    auto opened = windows::unprotect_for_current_user(stored);
    if (!opened) return std::unexpected(net::NetError::io(opened.error()));
    return std::move(*opened);
  }
};

}  // namespace
#endif

const net::SecretProtector& default_identity_protector() {
#ifdef _WIN32
  static const DataProtectionSecretProtector protector;
  return protector;
#else
  return net::owner_only_file_protector();
#endif
}

PlatformFactory default_platform_factory() {
  return [](bool crossing_effect) -> platform::PlatformResult<std::unique_ptr<platform::PlatformAdapter>> {
#ifdef _WIN32
    (void)crossing_effect;
    return std::unexpected(platform::PlatformError::unsupported("the Windows adapter is not part of this build"));
#else
    platform::MockPlatformOptions options;
    options.watchdog_thread = true;
    options.crossing_effect = crossing_effect;
    return std::make_unique<platform::MockAdapter>(options);
#endif
  };
}

// The real session runner is the link's default; motion goes over QUIC when both sides manage it.
LinkStarter default_link_starter() {
  return [](net::LinkConfig config) {
    if (!config.realtime.listen && !config.realtime.connect) config.realtime = net::quic_realtime_factory();
    return net::PeerLink::start(std::move(config));
  };
}

}  // namespace brindlepot::app
