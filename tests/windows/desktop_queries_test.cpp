#include "windows/desktop_queries.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace brindlepot::windows {
namespace {

TEST(DesktopQueries, OnlyTheSameDesktopNamedDefaultCounts) {
  struct Case {
    std::optional<std::string> input;
    std::optional<std::string> thread;
    bool expected;
  };
  const std::vector<Case> cases{
      {"Default", "Default", true},     {"default", "default", true},     {"DEFAULT", "DEFAULT", true},
      {"Winlogon", "Winlogon", false},  {"Winlogon", "Default", false},   {"Default", "default", false},
      {std::nullopt, "Default", false}, {"Default", std::nullopt, false}, {"Defaults", "Defaults", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(desktop_names_are_default(c.input, c.thread), c.expected)
        << c.input.value_or("(none)") << " / " << c.thread.value_or("(none)");
  }
  // Wine has no lock screen or secure desktop: its input desktop is always "Default".
  EXPECT_TRUE(input_desktop_is_default());
}

TEST(DesktopQueries, ThePermissionProbeGivesOneEntryWithTheWholeExplanation) {
  const auto report = probe_hook_permission();
  ASSERT_EQ(report.size(), 1U);
  EXPECT_EQ(report[0].kind, platform::PermissionKind::LowLevelHooks);
  EXPECT_EQ(report[0].state, platform::PermissionState::Granted);
  EXPECT_EQ(report[0].explanation.size(), 854U);
  EXPECT_EQ(report[0].explanation, platform::hook_explanation());
}

TEST(DesktopQueries, DisplayAndCursorAreThePrimaryScreensInPixels) {
  auto metrics = display_metrics();
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->width, 1920.0);
  EXPECT_EQ(metrics->height, 1080.0);
  ASSERT_TRUE(SetCursorPos(123, 456));
  EXPECT_EQ(cursor_position(), (platform::ScreenPoint{123, 456}));
  EXPECT_EQ(dpi_scale(0), 1.0);
  EXPECT_EQ(dpi_scale(96), 1.0);
  EXPECT_EQ(dpi_scale(144), 1.5);
}

// Run in a child process started by the test below: Wine reads the system DPI once per process.
TEST(DesktopQueriesChild, ReportsTheScaleOfTheSystemDpi) {
  const char* expected = std::getenv("VELNOR_EXPECTED_SCALE");
  if (expected == nullptr) GTEST_SKIP() << "runs only as the child of SystemDpiComesFromLogPixels";
  auto metrics = display_metrics();
  ASSERT_TRUE(metrics);
  EXPECT_EQ(metrics->scale, std::atof(expected));
}

// Sets the user's LogPixels for a child process and puts the old value back afterwards, since the
// whole run shares one Wine prefix.
class LogPixelsOverride {
 public:
  explicit LogPixelsOverride(DWORD dpi) {
    DWORD size = sizeof(previous_);
    had_previous_ =
        RegGetValueW(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &previous_, &size) == ERROR_SUCCESS;
    set_ = RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &dpi, sizeof(dpi)) == ERROR_SUCCESS;
  }
  ~LogPixelsOverride() {
    if (had_previous_) {
      RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &previous_, sizeof(previous_));
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue);
    }
  }
  bool set() const { return set_; }

 private:
  static constexpr const wchar_t* kKey = L"Control Panel\\Desktop";
  static constexpr const wchar_t* kValue = L"LogPixels";
  DWORD previous_ = 0;
  bool had_previous_ = false;
  bool set_ = false;
};

TEST(DesktopQueries, SystemDpiComesFromLogPixels) {
  LogPixelsOverride dpi(144);
  ASSERT_TRUE(dpi.set());
  wchar_t self[MAX_PATH];
  ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0U);
  std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=DesktopQueriesChild.*";
  ASSERT_TRUE(SetEnvironmentVariableW(L"VELNOR_EXPECTED_SCALE", L"1.5"));
  STARTUPINFOW startup{};
  startup.cb = sizeof(STARTUPINFOW);
  PROCESS_INFORMATION process{};
  const BOOL created =
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
  SetEnvironmentVariableW(L"VELNOR_EXPECTED_SCALE", nullptr);
  ASSERT_TRUE(created);
  ASSERT_EQ(WaitForSingleObject(process.hProcess, 60'000), WAIT_OBJECT_0);
  DWORD exit_code = 1;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(exit_code, 0U);
}

}  // namespace
}  // namespace brindlepot::windows
