#pragma once

#include <memory>

#include "platform/mock/mock_platform_keeper.h"
#include "platform/platform_test_control.h"

namespace brindlepot::platform {

// The test driver's hand on the program's mock computer: input is fed to the capture of the
// keeper's current adapter (delivered on the caller's thread), the injector's record and cursor
// are read back, the in-memory clipboard is read or set, and the shared permission is changed.
class MockTestControl final : public PlatformTestControl {
 public:
  explicit MockTestControl(std::shared_ptr<MockPlatformKeeper> keeper) : keeper_(std::move(keeper)) {}

  Answer input(const nlohmann::json& request) override;
  Answer injector() override;
  Answer clipboard(const nlohmann::json& request) override;
  Answer permission(const nlohmann::json& request) override;

 private:
  std::shared_ptr<MockPlatformKeeper> keeper_;
};

}  // namespace brindlepot::platform
