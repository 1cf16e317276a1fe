#include "platform/process_launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/os_services.h"
#include "support/eventually.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::app {
namespace {

// What the probe writes for these arguments.
std::string probe_record(const std::vector<std::string>& arguments) {
  std::string record;
  for (const std::string& a : arguments) record += std::to_string(a.size()) + ":" + a + "\n";
  return record;
}

// The probe's path as the system names it (under Wine the build folder's Unix path gets its drive).
std::filesystem::path probe_path() { return std::filesystem::absolute(VELNOR_ARGV_PROBE); }

const std::vector<std::string> kAwkwardArguments = {
    "plain", "two words", "", "say \"hi\"", "trailing\\", "spaced trailing\\", "a\\\\b", "\\\"", "tab\there", "\"",
};

TEST(ProcessLauncher, DetachedProgramGetsExactlyItsArguments) {
  auto services = make_os_services();
  auto& launcher = *services.process_launcher;
  test::TempDir dir;
  const auto output = std::filesystem::absolute(dir / "probe out.txt");
  std::vector<std::string> arguments{output.string()};
  arguments.insert(arguments.end(), kAwkwardArguments.begin(), kAwkwardArguments.end());
  ASSERT_TRUE(launcher.start_detached(probe_path(), arguments));
  ASSERT_TRUE(test::eventually([&] { return std::filesystem::exists(output); }, std::chrono::seconds(60)));
  EXPECT_EQ(test::read_file(output), probe_record(kAwkwardArguments));
}

TEST(ProcessLauncher, CapturesStandardOutput) {
  auto services = make_os_services();
  std::vector<std::string> arguments{"-"};
  arguments.insert(arguments.end(), kAwkwardArguments.begin(), kAwkwardArguments.end());
  const auto output = services.process_launcher->run_and_capture(probe_path(), arguments);
  ASSERT_TRUE(output) << output.error();
  EXPECT_EQ(*output, probe_record(kAwkwardArguments));
}

TEST(ProcessLauncher, RefusesRelativeOrMissingPrograms) {
  auto services = make_os_services();
  auto& launcher = *services.process_launcher;
  test::TempDir dir;
  const std::vector<std::string> none;
  EXPECT_FALSE(launcher.start_detached("argv_probe", none));
  EXPECT_FALSE(launcher.run_and_capture(std::filesystem::absolute(dir / "missing"), none));
  EXPECT_FALSE(launcher.start_detached(std::filesystem::absolute(dir / "missing"), none));
}

TEST(ProcessLauncher, CommandInterpreterOfTheSystemFolderReportsTheVersion) {
  auto services = make_os_services();
  const auto system = services.process_launcher->system_folder();
  if (!system) {
    EXPECT_FALSE(services.process_launcher->windows_folder());
    GTEST_SKIP() << "no system folder on this system";
  }
  EXPECT_TRUE(services.process_launcher->windows_folder());
  const std::vector<std::string> arguments{"/C", "ver"};
  const auto banner = services.process_launcher->run_and_capture(*system / "cmd.exe", arguments);
  ASSERT_TRUE(banner) << banner.error();
  EXPECT_NE(banner->find("Windows"), std::string::npos) << *banner;
}

}  // namespace
}  // namespace brindlepot::app
