#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "app/base/os_services.h"
#include "app/runtime/desktop_runtime.h"
#include "net/identity/device_identity.h"
#include "net/link/peer_link.h"
#include "support/temp_dir.h"
#include "windows/capture_backend.h"

namespace brindlepot::app {
namespace {

TEST(DefaultPlatform, IsTheWindowsAdapter) {
  auto adapter = os_services().make_platform(false);
  ASSERT_TRUE(adapter) << adapter.error();
  EXPECT_EQ((*adapter)->name(), "windows");
  const auto permissions = (*adapter)->permissions();
  ASSERT_EQ(permissions.size(), 1U);
  EXPECT_EQ(permissions[0].kind, platform::PermissionKind::LowLevelHooks);
}

// The program's runtime on the Windows adapter, with its peer link kept to loopback and no
// session; it starts capture, runs its passes and stops again without leaving a hook behind.
TEST(DefaultPlatform, ARuntimeStartsAndStopsOnIt) {
  test::TempDir dir;
  RuntimeStart start;
  start.settings = core::Config::create("Desk PC", core::Role::Controller, core::ScreenArrangement::MacLeft);
  start.settings.network.listen_addr = core::IpAddress::v4(127, 0, 0, 1);
  start.settings.network.port = 0;
  start.identity = net::generate_identity("Desk PC").value();
  start.pairing_confirmer = [](std::string_view, std::string_view, std::string_view) { return false; };
  start.config_folder = dir / "config";
  RuntimeParts parts;
  parts.start_link = [](net::LinkConfig config) {
    config.run_session = [](net::SessionAttempt&) -> std::expected<void, net::NetError> { return {}; };
    return net::PeerLink::start(std::move(config));
  };
  {
    auto runtime = DesktopRuntime::start(std::move(start), std::move(parts));
    ASSERT_TRUE(runtime) << runtime.error().full_message();
    EXPECT_NE(windows::hook_record().keyboard_hook.load(), nullptr);
    for (int pass = 0; pass < 10; ++pass) EXPECT_TRUE(runtime->tick(std::chrono::milliseconds(8)));
    runtime->stop_capture();
  }
  EXPECT_EQ(windows::hook_record().keyboard_hook.load(), nullptr);
}

}  // namespace
}  // namespace brindlepot::app
