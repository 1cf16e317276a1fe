#include <gtest/gtest.h>

#include <filesystem>

// The icon font arrives from its pinned npm package at configure time.
TEST(IconFont, UnpackedFromThePinnedPackage) {
  EXPECT_EQ(std::filesystem::file_size(VELNOR_ICON_FONT), 488'636u);
}
