#include "platform/browser_opener.h"

#include <gtest/gtest.h>

#include "support/fake_os_services.h"
#include "support/file_util.h"
#include "support/temp_dir.h"

namespace brindlepot::platform {
namespace {

TEST(XdgBrowserOpener, StartsXdgOpenByItsPathWithTheAddressAlone) {
  test::TempDir dir;
  const auto xdg_open = dir.path() / "xdg-open";
  test::write_file(xdg_open, "#!/bin/sh\n");
  test::RecordingLauncher launcher;
  XdgBrowserOpener opener(launcher, xdg_open);
  ASSERT_TRUE(opener.open("https://velnor.invalid/privacy; rm -rf ~"));
  EXPECT_EQ(launcher.programs, std::vector<std::filesystem::path>{xdg_open});
  EXPECT_EQ(launcher.arguments, std::vector<std::string>{"https://velnor.invalid/privacy; rm -rf ~"});
}

TEST(XdgBrowserOpener, WithoutXdgOpenNothingStartsAndTheOpenIsUnsupported) {
  test::TempDir dir;
  test::RecordingLauncher launcher;
  XdgBrowserOpener opener(launcher, dir.path() / "missing");
  const auto opened = opener.open("https://velnor.invalid/privacy");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().kind(), PlatformError::Kind::Unsupported);
  EXPECT_TRUE(launcher.programs.empty());
}

}  // namespace
}  // namespace brindlepot::platform
