#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "brindlepot_interface_assets.h"

namespace assets = brindlepot::app::assets;

// The icon font arrives from its pinned npm package at configure time.
TEST(IconFont, UnpackedFromThePinnedPackage) {
  EXPECT_EQ(std::filesystem::file_size(VELNOR_ICON_FONT), 488'636u);
}

TEST(EmbeddedAssets, FindsAFileByNameWithAllItsBytes) {
  const auto font = assets::find_asset("phosphor.ttf");
  ASSERT_TRUE(font.has_value());
  std::ifstream file(VELNOR_ICON_FONT, std::ios::binary);
  const std::vector<std::uint8_t> expected{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(font->size(), expected.size());
  EXPECT_TRUE(std::equal(font->begin(), font->end(), expected.begin()));
  EXPECT_FALSE(assets::find_asset("no-such-asset").has_value());
  EXPECT_FALSE(assets::find_asset("phosphor").has_value());
}
