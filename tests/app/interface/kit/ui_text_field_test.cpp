#include <gtest/gtest.h>

#include <string>

#include "app/interface/kit/ui.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

// The toolkit holds 16-bit characters and would keep U+FFFD in place of any other; the fields
// refuse such a character instead, so the text holds nothing but what was typed.
TEST(UiTextFields, ACharacterTheToolkitCannotHoldIsRefusedNotReplaced) {
  struct Case {
    const char* name;
    std::string start;
    std::string typed;
    std::string kept;
    bool refused;
  };
  const Case cases[] = {
      {"Cyrillic and CJK are kept", "Desk", " Пример 办公", "Desk Пример 办公", false},
      {"an emoji is left out", "Desk", " 🐱", "Desk ", true},
      {"around an emoji the rest is kept", "", "a😀b", "ab", true},
      {"a character of the toolkit's own range at the top of it", "", "\uFFFC", "\uFFFC", false},
      // Taken up by the field, the name's emoji is U+FFFD in the toolkit's copy: an edit that
      // would write that back is not applied.
      {"a name that already holds an emoji is not rewritten", "Desk 🐱", "x", "Desk 🐱", true},
  };
  for (const int rows : {1, 4}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (rows == 1 ? ", one line" : ", a box of rows"));
      std::string value = c.start;
      test::UiHarness harness([&](Ui& ui) {
        ui.begin_window("w");
        ui.text_box("name", value, "hint", 300, rows);
        ui.end_window();
      });
      harness.frame();
      harness.type_into("w", "name", c.typed);
      harness.frame();
      EXPECT_EQ(value, c.kept);
      EXPECT_EQ(harness.find("w", "name").value, c.kept);
      EXPECT_EQ(harness.ui().refused_character("name"), c.refused);
    }
  }
}

TEST(UiTextFields, TheRefusalStandsUntilTheFieldIsTakenUpAgain) {
  std::string value = "PC";
  std::string other;
  test::UiHarness harness([&](Ui& ui) {
    ui.begin_window("w");
    ui.text_field("name", value);
    ui.text_field("other", other);
    ui.end_window();
  });
  harness.frame();
  harness.type_into("w", "name", "🐱");
  EXPECT_TRUE(harness.ui().refused_character("name"));
  EXPECT_FALSE(harness.ui().refused_character("other"));
  harness.type_into("w", "other", "x");
  EXPECT_TRUE(harness.ui().refused_character("name")) << "another field's use is not this one's";
  harness.type_into("w", "name", "!");
  EXPECT_EQ(value, "PC!");
  EXPECT_FALSE(harness.ui().refused_character("name")) << "taken up again";
}

}  // namespace
}  // namespace brindlepot::app
