/*
 * Checks the name tables of four two-valued settings enums and the order in which the device name
 * rules apply. A template helper walks the expected names, compares the lookups by name and by
 * index in both directions, then tries one wrong name and the first index past the end to pin the
 * error texts. The device name test is a table of inputs with the expected error or none, and an
 * input that breaks two rules shows which rule comes first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/settings/device_name.h"
#include "core/settings/dictation_quality.h"
#include "core/settings/microphone_computer.h"
#include "core/settings/role.h"
#include "core/settings/screen_arrangement.h"

namespace brindlepot::core {
namespace {

// The names must be given in declared order, because position i is compared with the index of the
// variant found under that name. The count is asserted first, so indexing variant_names in the
// loop stays within range.
template <class E>
void expect_choice(std::initializer_list<std::string_view> names, std::string_view miss, const std::string& error) {
  ASSERT_EQ(variant_count<E>(), names.size());
  std::size_t i = 0;
  for (std::string_view name : names) {
    const auto value = variant_from_name<E>(name);
    ASSERT_TRUE(value) << name;
    EXPECT_EQ(variant_index(*value), i);
    EXPECT_EQ(variant_name(*value), name);
    EXPECT_EQ(variant_names<E>()[i], name);
    EXPECT_EQ(variant_from_index<E>(i), value);
    ++i;
  }
  EXPECT_EQ(variant_from_name<E>(miss).error().message, error);
  // With two names the index tried is 2, and the text ends in "0 <= i < 2".
  EXPECT_EQ(variant_from_index<E>(names.size()).error().message,
            "invalid value: integer `" + std::to_string(names.size()) + "`, expected variant index 0 <= i < " +
                std::to_string(names.size()));
}

TEST(SettingsChoices, NamesInDeclaredOrderAndTheirUnknownTexts) {
  expect_choice<Role>({"controller", "receiver"}, "Controller",
                      "unknown variant `Controller`, expected `controller` or `receiver`");
  expect_choice<ScreenArrangement>({"mac-left", "windows-left"}, "mac_left",
                                   "unknown variant `mac_left`, expected `mac-left` or `windows-left`");
  expect_choice<DictationQuality>({"Balanced", "Accurate"}, "balanced",
                                  "unknown variant `balanced`, expected `Balanced` or `Accurate`");
  expect_choice<MicrophoneComputer>({"This", "Other"}, "this", "unknown variant `this`, expected `This` or `Other`");
  // The helper compares names with positions only; these lines tie the second name of each type to
  // its enumerator.
  EXPECT_EQ(variant_from_name<Role>("receiver"), Role::Receiver);
  EXPECT_EQ(variant_from_name<ScreenArrangement>("windows-left"), ScreenArrangement::WindowsLeft);
  EXPECT_EQ(variant_from_name<DictationQuality>("Accurate"), DictationQuality::Accurate);
  EXPECT_EQ(variant_from_name<MicrophoneComputer>("Other"), MicrophoneComputer::Other);
}

TEST(SettingsChoices, ExpectedNamesTextHasThreeShapes) {
  // A single name stands bare and three follow "one of"; the shape with "or" for two names is
  // covered by the test above.
  const std::string_view one[] = {"a"};
  const std::string_view three[] = {"a", "b", "c"};
  EXPECT_EQ(unknown_variant_text("x", one), "unknown variant `x`, expected `a`");
  EXPECT_EQ(unknown_variant_text("x", three), "unknown variant `x`, expected one of `a`, `b`, `c`");
}

std::string repeat(std::string_view unit, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

TEST(DeviceName, RulesInOrder) {
  const std::string empty = "device_name must not be empty";
  const std::string too_long = "device_name must be 64 bytes or fewer";
  const std::string control = "device_name must not contain control characters";
  const std::string bad_utf8 = "device_name must be valid UTF-8";
  struct Case {
    std::string name;
    std::optional<std::string> error;
  };
  // Seventy letters and a tab are too long rather than a control character, so length is tested
  // before content. A tab at either end of a name still counts as a control character, so the ends
  // are not trimmed before that test. The explicit length 5 keeps the zero byte and what follows
  // it in the string.
  const Case cases[] = {
      {"Studio PC", std::nullopt},
      {std::string(64, 'a'), std::nullopt},
      {std::string(65, 'a'), too_long},
      {repeat("\u00E9", 32), std::nullopt},  // 32 two-byte characters, 64 bytes
      {repeat("\u00E9", 33), too_long},
      {"", empty},
      {"   ", empty},
      {std::string(70, ' '), empty},  // emptiness is tested before length
      {"\t\n\r\v\f \u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000", empty},
      {"  two  words  ", std::nullopt},  // kept unchanged; the blanks count towards 64 bytes
      {"  " + std::string(58, 'a') + " b  ", std::nullopt},  // 64 bytes with its blanks
      {"  " + std::string(59, 'a') + " b  ", too_long},
      {"name\t", control},
      {"\tname", control},
      {"na\x7Fme", control},
      {"na\u0085me", control},
      {"na\u00A0me", std::nullopt},
      {"na\u2028me", std::nullopt},
      {std::string(70, 'a') + "\t", too_long},
      {std::string("na\0me", 5), control},
      {"na\xFFme", bad_utf8},
      {"\xC3", bad_utf8},
      {"\xED\xA0\x80x", bad_utf8},  // an encoded surrogate
  };
  for (const Case& c : cases) {
    const auto result = validate_device_name(c.name);
    if (c.error) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().message(), *c.error) << c.name;
    } else {
      EXPECT_TRUE(result) << c.name << ": " << (result ? "" : result.error().message());
    }
  }
}

}  // namespace
}  // namespace brindlepot::core
