#include "app/support/system_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/interface/state/desktop_app.h"
#include "support/fake_os_services.h"

namespace brindlepot::app {
namespace {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "the text ends with a line feed";
  return lines;
}

class SystemSummaryTest : public ::testing::Test {
 protected:
  SystemSummaryTest() { app.system_services = fakes.lookup(); }

  test::FakeOsServices fakes;
  DesktopApp app;
};

TEST_F(SystemSummaryTest, EightLinesWithoutPeerPauseOrPermissions) {
  const auto lines = lines_of(system_summary(app));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Velnor 0.1.49",
                       "Computer: Windows PC (windows , x86_64)",
                       "State: Stopped",
                       "Link: Idle",
                       "Other computer: none",
                       "Round trip: None ms",
                       "Safety pause: none",
                       "Setup complete: false",
                   }));
}

TEST_F(SystemSummaryTest, TenLinesWithTwoPermissionsAndTheLinkAsItStands) {
  fakes.launcher->system = "C:\\Windows\\System32";
  fakes.launcher->output = std::string("\r\nMicrosoft Windows [Version 10.0.19045.4529]\r\n");
  app.runtime_status = RuntimeStatus::Running;
  app.link_status.state = net::ConnectionState::Connected;
  app.link_status.peer_device_name = "Studio Mac";
  app.link_status.round_trip_ms = 23;
  app.pause_reason = "The screen is locked.";
  app.preferences.setup_complete = true;
  app.permissions = {{platform::PermissionKind::LowLevelHooks, platform::PermissionState::Granted, {}},
                     {platform::PermissionKind::InputMonitoring, platform::PermissionState::Denied, {}}};
  const auto lines = lines_of(system_summary(app));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "Velnor 0.1.49",
                       "Computer: Windows PC (windows Microsoft Windows [Version 10.0.19045.4529], x86_64)",
                       "State: Running",
                       "Link: Connected",
                       "Other computer: Studio Mac",
                       "Round trip: Some(23) ms",
                       "Safety pause: The screen is locked.",
                       "Setup complete: true",
                       "Permission LowLevelHooks: Granted",
                       "Permission InputMonitoring: Denied",
                   }));
}

TEST_F(SystemSummaryTest, TheVersionQueryRunsTheSystemFoldersInterpreterByItsPath) {
  fakes.launcher->system = std::filesystem::path("C:\\Windows\\System32");
  fakes.launcher->output = std::string("  Microsoft Windows \xff[Version 10.0]\n");
  EXPECT_EQ(windows_version_text(*fakes.launcher), "Microsoft Windows \uFFFD[Version 10.0]");
  ASSERT_EQ(fakes.launcher->runs.size(), 1u);
  EXPECT_EQ(fakes.launcher->runs[0].program, std::filesystem::path("C:\\Windows\\System32") / "cmd.exe");
  EXPECT_EQ(fakes.launcher->runs[0].arguments, (std::vector<std::string>{"/C", "ver"}));
}

TEST_F(SystemSummaryTest, AVersionThatCannotBeReadIsEmptyAndKeepsTheBlankAndComma) {
  // No system folder (off Windows): nothing is run.
  EXPECT_EQ(windows_version_text(*fakes.launcher), "");
  EXPECT_TRUE(fakes.launcher->runs.empty());

  fakes.launcher->system = "C:\\Windows\\System32";
  fakes.launcher->output = std::unexpected(platform::PlatformError::os("could not start cmd.exe"));
  EXPECT_EQ(windows_version_text(*fakes.launcher), "");
  EXPECT_EQ(lines_of(system_summary(app)).at(1), "Computer: Windows PC (windows , x86_64)");
}

TEST(WindowsVersionText, TheSystemsOwnInterpreterAnswersWhereThereIsOne) {
  platform::ProcessLauncher& launcher = *os_services().process_launcher;
  const std::string version = windows_version_text(launcher);
  if (launcher.system_folder()) {
    EXPECT_NE(version.find("Windows"), std::string::npos) << version;
  } else {
    EXPECT_EQ(version, "");
  }
}

}  // namespace
}  // namespace brindlepot::app
