#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/mock/mock_adapter.h"

namespace brindlepot::platform {

// The program's mock computer on Linux: it makes every adapter the program asks for, all of them
// reading one permission state, and keeps weak hold of their parts, so that the test-control
// endpoint reaches the adapter the runtime is using (its capture, injector and clipboard) while
// the runtime owns it.
class MockPlatformKeeper {
 public:
  // The parts of one adapter, kept alive for as long as the caller holds them.
  struct Parts {
    std::shared_ptr<MockCapture> capture;
    std::shared_ptr<MockInjector> injector;
    std::shared_ptr<MockClipboard> clipboard;
    std::shared_ptr<MockDesktop> desktop;
  };

  // `options` for every adapter; its own shared permission state replaces any given.
  explicit MockPlatformKeeper(MockPlatformOptions options);

  std::unique_ptr<MockAdapter> make(bool crossing_effect);

  // The newest adapter still alive whose capture has started (the runtime's), else the newest
  // still alive; none when every adapter made so far is gone.
  std::optional<Parts> current() const;

  PermissionState permission() const { return permission_->load(); }
  void set_permission(PermissionState state) { permission_->store(state); }

 private:
  struct Made {
    std::weak_ptr<MockCapture> capture;
    std::weak_ptr<MockInjector> injector;
    std::weak_ptr<MockClipboard> clipboard;
    std::weak_ptr<MockDesktop> desktop;
  };

  MockPlatformOptions options_;
  std::shared_ptr<std::atomic<PermissionState>> permission_;
  mutable std::mutex mutex_;
  std::vector<Made> made_;
};

}  // namespace brindlepot::platform
