#include "core/base/app_version.h"

#include <gtest/gtest.h>

#include "core/base/replaced_version_note.h"

namespace brindlepot::core {
namespace {

TEST(VersionCode, PacksValidTexts) {
  const struct {
    std::string_view text;
    VersionCode code;
  } cases[] = {
      {"0.1.49", 1'050},
      {"4000.999.999", 4'001'000'000},
      {"1.2.3", 1'002'004},
      {"+1.2.3", 1'002'004},
      {"1.+2.+3", 1'002'004},
      {"0.0.0", 1},
      {"007.000.010", 7'000'011},
  };
  for (const auto& c : cases) EXPECT_EQ(pack_version(c.text), c.code) << c.text;
}

TEST(VersionCode, RefusesMalformedOrOutOfRangeTexts) {
  for (const std::string_view text :
       {"4001.0.0", "1.1000.0", "1.0.1000", "1.2", "1.2.3.4", "1..3", "1.2.x", "1.2.-3", " 1.2.3", "1.2.3 ",
        "1. 2.3", "4294967296.0.0", "99999999999999999999.0.0", "", "..", "1.2.", ".1.2", "++1.2.3", "+.1.2",
        "1.2.3\n", "1.2.0x3"}) {
    EXPECT_EQ(pack_version(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(VersionCode, CodesCompareLikeVersions) {
  EXPECT_LT(*pack_version("0.1.49"), *pack_version("0.1.50"));
  EXPECT_LT(*pack_version("0.1.999"), *pack_version("0.2.0"));
  EXPECT_LT(*pack_version("0.999.999"), *pack_version("1.0.0"));
  EXPECT_GT(*pack_version("0.0.0"), kUnknownVersionCode);
}

TEST(VersionCode, DecodesBackToItsText) {
  EXPECT_EQ(unpack_version(1'050), "0.1.49");
  EXPECT_EQ(unpack_version(4'001'000'000), "4000.999.999");
  EXPECT_EQ(unpack_version(1), "0.0.0");
  EXPECT_EQ(unpack_version(*pack_version(kAppVersion)), std::string(kAppVersion));
  EXPECT_EQ(unpack_version(kUnknownVersionCode), std::nullopt);
  EXPECT_EQ(unpack_version(4'001'000'001), std::nullopt);
  EXPECT_EQ(unpack_version(0xFFFF'FFFF), std::nullopt);
}

TEST(ReplacedVersionNote, KeepsTheFirstTextOnly) {
  ReplacedVersionNote note;
  EXPECT_EQ(note.get(), std::nullopt);
  EXPECT_TRUE(note.set("0.1.48"));
  EXPECT_FALSE(note.set("0.1.47"));
  EXPECT_EQ(note.get(), "0.1.48");
}

}  // namespace
}  // namespace brindlepot::core
