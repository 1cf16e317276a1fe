#include "app/interface/kit/text_wrap.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/utf8.h"

namespace brindlepot::app {
namespace {

// Every character one unit wide.
float characters(std::string_view text) {
  float width = 0;
  while (!text.empty()) {
    text.remove_prefix(core::decode_utf8_step(text).length);
    width += 1;
  }
  return width;
}

TEST(WrapAtSpaces, BreaksOnlyAtSpacesAndCutsOnlyWhatCannotFit) {
  const struct {
    const char* text;
    float width;
    const char* wrapped;
  } cases[] = {
      // An address keeps its dots: the whole address goes to the next line.
      {"Prefer email? Write to support@velnor.example.", 26, "Prefer email? Write to\nsupport@velnor.example."},
      {"fits on one line", 16, "fits on one line"},
      // The space where a line breaks is dropped; a line may end exactly at the width.
      {"one two three", 7, "one two\nthree"},
      // A word wider than the whole line is cut between characters.
      {"a verylongword b", 5, "a\nveryl\nongwo\nrd b"},
      // Line feeds stay, indentation stays with the first word of its line.
      {"title\n  - item one", 10, "title\n  - item\none"},
      {"", 10, ""},
      {"x  ", 10, "x  "},
      // However narrow, every line takes a character.
      {"ab", 0, "a\nb"},
      // Characters, not bytes, are cut.
      {"ÄÖÜÄÖ", 2, "ÄÖ\nÜÄ\nÖ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wrap_at_spaces(c.text, c.width, characters), c.wrapped) << c.text << " at " << c.width;
  }
}

}  // namespace
}  // namespace brindlepot::app
