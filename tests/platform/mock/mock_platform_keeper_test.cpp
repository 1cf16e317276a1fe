#include "platform/mock/mock_platform_keeper.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/mock/recording_capture_sink.h"

namespace brindlepot::platform {
namespace {

TEST(MockPlatformKeeper, EveryAdapterItMakesSharesOnePermissionState) {
  MockPlatformKeeper keeper(MockPlatformOptions{});
  const auto first = keeper.make(true);
  const auto second = keeper.make(false);
  keeper.set_permission(PermissionState::Denied);
  EXPECT_EQ(first->permissions().front().state, PermissionState::Denied);
  EXPECT_EQ(second->permissions().front().state, PermissionState::Denied);
  // Through one adapter, seen by the other and by adapters made later.
  first->set_permission(PermissionState::Granted);
  EXPECT_EQ(second->permissions().front().state, PermissionState::Granted);
  EXPECT_EQ(keeper.make(true)->permissions().front().state, PermissionState::Granted);
  // A capture refuses to start while the shared state says Denied.
  keeper.set_permission(PermissionState::Denied);
  EXPECT_FALSE(second->capture().start(std::make_shared<RecordingCaptureSink>()));
}

TEST(MockPlatformKeeper, TheCurrentAdapterIsTheNewestLiveOneWithCapturePreferred) {
  MockPlatformKeeper keeper(MockPlatformOptions{});
  EXPECT_FALSE(keeper.current());

  auto runtime = keeper.make(true);
  ASSERT_TRUE(runtime->capture().start(std::make_shared<RecordingCaptureSink>()));
  // A probe made later (the permission check's) does not take the runtime's place.
  auto probe = keeper.make(false);
  auto current = keeper.current();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->capture.get(), &runtime->mock_capture());
  EXPECT_EQ(current->clipboard.get(), &runtime->mock_clipboard());

  // Once the runtime's adapter is gone, the newest one alive is current; then none.
  current.reset();
  runtime.reset();
  current = keeper.current();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->injector.get(), &probe->mock_injector());
  current.reset();
  probe.reset();
  EXPECT_FALSE(keeper.current());
}

TEST(MockPlatformKeeper, PartsHeldByTheCallerOutliveTheAdapter) {
  MockPlatformKeeper keeper(MockPlatformOptions{});
  auto adapter = keeper.make(true);
  auto parts = keeper.current();
  ASSERT_TRUE(parts);
  adapter.reset();
  parts->clipboard->set_text("kept");
  EXPECT_EQ(parts->clipboard->text(), "kept");
  EXPECT_FALSE(parts->capture->move_mouse(3, 0));
}

}  // namespace
}  // namespace brindlepot::platform
