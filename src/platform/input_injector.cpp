#include "platform/input_injector.h"

namespace brindlepot::platform {

PlatformResult<> InputInjector::open_calculator() {
  return std::unexpected(PlatformError::unsupported("Calculator"));
}

}  // namespace brindlepot::platform
