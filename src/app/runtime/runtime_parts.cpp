#include "app/runtime/runtime_parts.h"

#include <utility>

#include "net/link/session_runner.h"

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

LinkStarter default_link_starter() {
  return [](net::LinkConfig config) {
    if (!config.run_session) config.run_session = net::make_session_runner();
    return net::PeerLink::start(std::move(config));
  };
}

}  // namespace brindlepot::app
