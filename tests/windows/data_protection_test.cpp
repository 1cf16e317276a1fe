#include "windows/data_protection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace brindlepot::windows {
namespace {

TEST(DataProtection, WrapsAKeyIntoALongerBlobAndOpensItAgain) {
  std::vector<std::uint8_t> key(32);
  std::iota(key.begin(), key.end(), std::uint8_t{1});
  const auto blob = protect_for_current_user(key);
  ASSERT_TRUE(blob) << blob.error().message();
  EXPECT_GT(blob->size(), 32u) << "32 stored bytes would be taken for a bare key";
  EXPECT_EQ(std::search(blob->begin(), blob->end(), key.begin(), key.end()), blob->end()) << "key not in clear";

  const auto opened = unprotect_for_current_user(*blob);
  ASSERT_TRUE(opened) << opened.error().message();
  EXPECT_EQ(*opened, key);
}

TEST(DataProtection, DamagedBlobIsRefused) {
  const std::vector<std::uint8_t> key(32, 0x42);
  const auto blob = protect_for_current_user(key).value();
  // Wine does not check every byte of a blob, so a single flipped byte is not tried here.
  EXPECT_FALSE(unprotect_for_current_user(std::span(blob).first(blob.size() / 2)));
  EXPECT_FALSE(unprotect_for_current_user(std::vector<std::uint8_t>(40, 0)));
}

}  // namespace
}  // namespace brindlepot::windows
