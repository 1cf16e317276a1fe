#include "platform/mock/mock_platform_keeper.h"

#include <algorithm>

namespace brindlepot::platform {

MockPlatformKeeper::MockPlatformKeeper(MockPlatformOptions options)
    : options_(std::move(options)), permission_(std::make_shared<std::atomic<PermissionState>>(options_.permission)) {
  options_.shared_permission = permission_;
}

std::unique_ptr<MockAdapter> MockPlatformKeeper::make(bool crossing_effect) {
  MockPlatformOptions options = options_;
  options.crossing_effect = crossing_effect;
  auto adapter = std::make_unique<MockAdapter>(options);
  std::lock_guard lock(mutex_);
  // Adapters made for a probe are dropped at once; their entries go here.
  std::erase_if(made_, [](const Made& made) { return made.capture.expired(); });
  made_.push_back(Made{adapter->shared_capture(), adapter->shared_mock_injector(), adapter->shared_clipboard(),
                       adapter->shared_desktop()});
  return adapter;
}

std::optional<MockPlatformKeeper::Parts> MockPlatformKeeper::current() const {
  std::lock_guard lock(mutex_);
  std::optional<Parts> newest;
  for (auto made = made_.rbegin(); made != made_.rend(); ++made) {
    Parts parts{made->capture.lock(), made->injector.lock(), made->clipboard.lock(), made->desktop.lock()};
    if (!parts.capture || !parts.injector || !parts.clipboard || !parts.desktop) continue;
    if (parts.capture->started()) return parts;
    if (!newest) newest = std::move(parts);
  }
  return newest;
}

}  // namespace brindlepot::platform
