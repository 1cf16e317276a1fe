#include "app/interface/kit/ui.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>

#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

constexpr float kSlack = 0.5f;

std::string sentence(int words) {
  std::string text;
  for (int i = 0; i < words; ++i) text += "word" + std::to_string(i) + " ";
  return text;
}

// Text straight inside a framed box wraps at the box's inner edge, so the box keeps to the column
// it was drawn in.
TEST(UiFrameBox, TextInsideWrapsAtTheInnerEdge) {
  const std::string text = sentence(60);
  auto harness = test::column_harness(400, [&](Ui& ui) {
    ui.begin_frame_box("card", {20, 20, 10, opaque({16, 29, 42})});
    ui.styled_text(text, {});
    ui.end_frame_box();
  });
  harness.frame();
  const Rect card = harness.find("w", "card").rect;
  const Rect label = harness.find("w", text).rect;
  EXPECT_LE(label.max.x, card.max.x - 20 + kSlack);
  EXPECT_LE(card.max.x, card.min.x + 400 + kSlack);
  EXPECT_GT(label.height(), 40);  // several lines
}

// Wrapped text breaks at spaces only: an address keeps its dots together on one line, where the
// toolkit would break it after "velnor.".
TEST(UiText, WrapsAtSpacesOnlySoAnAddressStaysWhole) {
  constexpr std::string_view kLine = "Write to support@velnor.example.";
  float first_part = 0;
  float address = 0;
  float column = 0;
  test::UiHarness harness([&](Ui& ui) {
    first_part = ui.text_size("Write to support@velnor.", kDefaultFontSize).x;
    address = ui.text_size("support@velnor.example.", kDefaultFontSize).x;
    column = first_part + 4;
    ui.begin_window("w");
    ui.begin_column(column);
    ui.styled_text(kLine, {});
    ui.end_column();
    ui.end_window();
  });
  harness.frame(2);
  const Rect label = harness.find("w", kLine).rect;
  ASSERT_LT(address, column);
  EXPECT_NEAR(label.width(), address, 1) << "the address alone on the second line";
}

// A fitted area is as high as what it holds, up to its limit.
TEST(UiScrollArea, AFittedAreaTakesItsContentsHeightUpToTheLimit) {
  for (const int lines : {2, 60}) {
    auto harness = test::column_harness(300, [&](Ui& ui) {
      ui.begin_fitted_scroll_area("box", 300, 260);
      for (int i = 0; i < lines; ++i) ui.label("line " + std::to_string(i));
      ui.end_scroll_area();
    });
    harness.frame(3);
    const Rect box = harness.find("w", "box").rect;
    const Rect last = harness.find("w", "line " + std::to_string(lines - 1)).rect;
    if (lines == 2) {
      EXPECT_NEAR(box.max.y, last.max.y, 1) << lines;
    } else {
      EXPECT_FLOAT_EQ(box.height(), 260) << lines;
    }
  }
}

class UiKeyboard : public ::testing::Test {
 protected:
  test::UiHarness harness{[this](Ui& ui) {
    ui.begin_window("w");
    ui.text_box("name", name, "", 200);
    submitted = submitted || ui.field_submitted();
    if (ui.button("First")) ++first;
    if (ui.styled_button("Second", {{}, opaque({80, 210, 190}), 9})) ++second;
    ui.end_window();
  }};
  std::string name;
  bool submitted = false;
  int first = 0;
  int second = 0;
};

// Tab goes from the field to each button and round again; Shift+Tab goes back; Enter presses the
// button Tab reached; landing on a button presses nothing.
TEST_F(UiKeyboard, TabWalksFieldsAndButtonsAndEnterPressesTheFocusedOne) {
  harness.frame();
  harness.press(ImGuiKey_Tab);
  harness.type_into("w", "name", "Office");
  EXPECT_EQ(name, "Office");
  harness.press(ImGuiKey_Tab);
  EXPECT_EQ(first, 0);
  harness.press(ImGuiKey_Enter);
  EXPECT_EQ(first, 1);
  harness.press(ImGuiKey_Tab);
  harness.press(ImGuiKey_Enter);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 1);
  // Past the last stop: the field again, then Shift+Tab back to the last button.
  harness.press(ImGuiKey_Tab);
  harness.press(ImGuiKey_Tab, true);
  harness.press(ImGuiKey_Enter);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(first, 1);
}

TEST_F(UiKeyboard, EnterInTheFieldSubmitsIt) {
  harness.frame();
  harness.type_into("w", "name", "Office");
  EXPECT_FALSE(submitted);
  harness.press(ImGuiKey_Enter);
  EXPECT_TRUE(submitted);
  EXPECT_EQ(first + second, 0);
}

// The mouse works as before: a clicked button is not pressed again by a later Enter.
TEST_F(UiKeyboard, EnterDoesNotRepeatAClick) {
  harness.frame();
  harness.click("w", "First");
  EXPECT_EQ(first, 1);
  harness.press(ImGuiKey_Enter);
  EXPECT_EQ(first, 1);
}

TEST(UiEscape, ClosesTheFocusedWindowAfterLeavingAFieldBeingEdited) {
  bool editor_open = true;
  bool dialog_dismissed = false;
  std::string text;
  test::UiHarness harness([&](Ui& ui) {
    WindowOptions dialog;
    dialog.dismissed = &dialog_dismissed;
    ui.begin_window("Dialog", dialog);
    ui.button("OK");
    ui.end_window();
    if (editor_open) {
      WindowOptions editor;
      editor.open = &editor_open;
      ui.begin_window("Editor", editor);
      ui.text_box("text", text, "", 150);
      ui.end_window();
    }
  });
  harness.frame();
  harness.type_into("Editor", "text", "a");
  harness.press(ImGuiKey_Escape);
  EXPECT_TRUE(editor_open) << "the first Escape only ends the editing";
  harness.press(ImGuiKey_Escape);
  EXPECT_FALSE(editor_open);
  EXPECT_FALSE(dialog_dismissed);
  harness.click("Dialog", "OK");
  harness.press(ImGuiKey_Escape);
  EXPECT_TRUE(dialog_dismissed);
}

// A modal window takes every click until it is no longer drawn and closed.
TEST(UiModal, BlocksTheWindowBehindUntilClosed) {
  bool asking = true;
  int behind = 0;
  int answered = 0;
  bool topmost_modal = false;
  test::UiHarness harness([&](Ui& ui) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({820, 720});
    ui.begin_window("Page");
    if (ui.button("Behind")) ++behind;
    ui.end_window();
    if (asking) {
      WindowOptions options;
      options.modal = true;
      options.fit_content = true;
      ImGui::SetNextWindowPos({400, 400});
      if (ui.begin_window("Question", options)) {
        if (ui.button("Answer")) ++answered;
      }
      ui.end_window();
    } else {
      ui.close_modal("Question");
    }
    topmost_modal = ImGui::GetTopMostPopupModal() != nullptr;
  });
  harness.frame();
  EXPECT_TRUE(topmost_modal);
  harness.click("Page", "Behind");
  EXPECT_EQ(behind, 0);
  harness.click("Question", "Answer");
  EXPECT_EQ(answered, 1);
  asking = false;
  harness.frame();
  EXPECT_FALSE(topmost_modal);
  harness.click("Page", "Behind");
  EXPECT_EQ(behind, 1);
}

}  // namespace
}  // namespace brindlepot::app
