#include "app/runtime/runtime_parts.h"

#include <utility>

#include "net/realtime/realtime_factory.h"

#ifndef _WIN32
#include "platform/mock/mock_adapter.h"
#endif

namespace brindlepot::app {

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
