/*
 * Checks the shape of the two legal documents built into the program as assets. Each is read as
 * text, split into lines and tested for a head of five lines in fixed order and for its exact run
 * of section numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/paths/legal_acceptance.h"
#include "brindlepot_interface_assets.h"

namespace brindlepot::app {
namespace {

std::string document(std::string_view name) {
  const auto bytes = assets::find_asset(name);
  // An unknown name fails here but still yields an empty string, so callers must stop on that
  // before they look at the last character.
  EXPECT_TRUE(bytes.has_value()) << name;
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Only text that ends in a newline becomes a line; a last line without one would be dropped
  // unnoticed. That is why the tests first require the document to end in a newline.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    out.push_back(text.substr(start, end - start));
  }
  return out;
}

// The section numbers of the level-2 heads, in order ("## 4a. …" gives "4a").
std::vector<std::string> section_numbers(const std::vector<std::string>& text) {
  std::vector<std::string> out;
  for (const std::string& line : text) {
    // Skips the three characters "## " and takes everything up to the first full stop: in "## 4a.
    // …" the stop is at index 5, so 5 - 3 = 2 characters are taken.
    if (line.starts_with("## ")) out.push_back(line.substr(3, line.find('.') - 3));
  }
  return out;
}

// The head's lines: the title and the four bold-labelled lines, blank lines between them aside.
void expect_head(const std::vector<std::string>& all, std::string_view version_label, std::string_view version,
                 std::string_view party_label) {
  std::vector<std::string> text;
  for (const std::string& line : all) {
    if (!line.empty()) text.push_back(line);
  }
  // The checks below index up to text[4]. On failure this leaves only the helper, and the caller
  // goes on to its section numbers.
  ASSERT_GE(text.size(), 5u);
  EXPECT_TRUE(text[0].starts_with("# ")) << text[0];
  EXPECT_EQ(text[1], "**" + std::string(version_label) + ":** " + std::string(version));
  EXPECT_TRUE(text[2].starts_with("**Effective date:** ")) << text[2];
  EXPECT_TRUE(text[3].starts_with("**" + std::string(party_label) + ":** ")) << text[3];
  EXPECT_TRUE(text[4].starts_with("**Document status:** ")) << text[4];
}

TEST(LegalDocuments, PrivacyNoticeHasItsHeadAndSectionsOneToTwelveWith4a) {
  const std::string text = document("privacy-notice.md");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const auto all = lines(text);
  expect_head(all, "Notice version", "2026-10-10", "Data controller");
  // Comparing the whole list catches a section that is missing, doubled or out of order, and not
  // just a wrong count.
  EXPECT_EQ(section_numbers(all), (std::vector<std::string>{"1", "2", "3", "4", "4a", "5", "6", "7", "8", "9", "10",
                                                            "11", "12"}));
}

TEST(LegalDocuments, AgreementHasTheCurrentVersionAndSectionsOneToFifteen) {
  const std::string text = document("user-agreement.md");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  const auto all = lines(text);
  // The version comes from the constant the program uses, so the document and the constant must be
  // raised together.
  expect_head(all, "Agreement version", kCurrentEulaVersion, "Licensor");
  std::vector<std::string> expected;
  for (int i = 1; i <= 15; ++i) expected.push_back(std::to_string(i));
  EXPECT_EQ(section_numbers(all), expected);
}

}  // namespace
}  // namespace brindlepot::app
