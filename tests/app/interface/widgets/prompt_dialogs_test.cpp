#include "app/interface/widgets/prompt_dialogs.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "app/interface/kit/ui.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

TEST(PromptDialogs, BodyWidthsFollowTheMainWindow) {
  const struct {
    float main_width;
    float pairing;
    float forget;
  } cases[] = {
      {0, 260, 260},   {323, 260, 260}, {324, 260, 260}, {400, 336, 336},  {474, 410, 410},
      {475, 411, 410}, {494, 430, 410}, {495, 430, 410}, {2000, 430, 410},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pairing_body_width(c.main_width), c.pairing) << c.main_width;
    EXPECT_EQ(forget_body_width(c.main_width), c.forget) << c.main_width;
  }
}

// One window holding the body; the answer starts at "no answer" on every frame, as the window
// code does, and every answer given is counted.
struct PromptWindow {
  std::string title;
  std::function<void(Ui&, std::uint8_t&)> body;
  std::vector<std::uint8_t> answers = {};

  test::UiHarness::Draw draw() {
    return [this](Ui& ui) {
      ImGui::SetNextWindowPos({0, 0});
      ImGui::SetNextWindowSize({700, 600});
      ui.begin_window(title);
      std::uint8_t answer = kNoAnswer;
      body(ui, answer);
      ui.end_window();
      if (answer != kNoAnswer) answers.push_back(answer);
    };
  }
};

std::string long_name() {
  std::string name;
  for (int i = 0; i < 8; ++i) name += "Studio Mac upstairs ";
  return name + "by the window";
}
const std::string kLongName = long_name();

TEST(PromptDialogs, PairingBodyShowsThePeerAndTheCodeAndAnswersOncePerClick) {
  PromptWindow window{std::string(kPairingWindowTitle), [](Ui& ui, std::uint8_t& answer) {
                        draw_pairing_prompt(ui, "482913", 300, "Studio Mac", "0123456789abcdef", answer);
                      }};
  test::UiHarness harness(window.draw());
  harness.frame(3);
  const std::string_view title = kPairingWindowTitle;
  EXPECT_TRUE(harness.has(title, "Connect with Studio Mac"));
  EXPECT_TRUE(harness.has(title, "Device 0123456789abcdef"));
  EXPECT_TRUE(harness.has(title, "Check that this same code appears on both computers:"));
  EXPECT_TRUE(harness.has(title, "482913"));
  EXPECT_TRUE(window.answers.empty());

  harness.click(title, "Codes match — Pair");
  EXPECT_EQ(window.answers, std::vector<std::uint8_t>{kAnswerAccept});
  harness.click(title, "Cancel");
  EXPECT_EQ(window.answers, (std::vector<std::uint8_t>{kAnswerAccept, kAnswerRefuse}));
}

TEST(PromptDialogs, ForgetBodyAsksAboutTheComputerAndAnswersOncePerClick) {
  PromptWindow window{std::string(kForgetWindowTitle),
                      [](Ui& ui, std::uint8_t& answer) { draw_forget_prompt(ui, 600, "Studio Mac", answer); }};
  test::UiHarness harness(window.draw());
  harness.frame(3);
  const std::string_view title = kForgetWindowTitle;
  EXPECT_TRUE(harness.has(title, "Forget Studio Mac?"));
  EXPECT_TRUE(harness.has(title, "You can reconnect later by comparing a new pairing code."));
  harness.click(title, "Cancel");
  EXPECT_EQ(window.answers, std::vector<std::uint8_t>{kAnswerRefuse});
  harness.click(title, "Forget computer");
  EXPECT_EQ(window.answers, (std::vector<std::uint8_t>{kAnswerRefuse, kAnswerAccept}));
}

TEST(PromptDialogs, ALongComputerNameWrapsInsideTheBody) {
  const struct {
    std::string window;
    std::string title_label;
    float body_width;
    std::function<void(Ui&, std::uint8_t&)> body;
  } cases[] = {
      {std::string(kPairingWindowTitle), "Connect with " + kLongName, 260,
       [](Ui& ui, std::uint8_t& answer) {
         draw_pairing_prompt(ui, "482913", 100, kLongName, "0123456789abcdef", answer);
       }},
      {std::string(kForgetWindowTitle), "Forget " + kLongName + "?", 410,
       [](Ui& ui, std::uint8_t& answer) { draw_forget_prompt(ui, 900, kLongName, answer); }},
  };
  for (const auto& c : cases) {
    PromptWindow window{c.window, c.body};
    test::UiHarness harness(window.draw());
    harness.frame(3);
    const Rect name = harness.find(c.window, c.title_label).rect;
    const Rect body = harness.find(c.window, "Cancel").rect;
    EXPECT_LE(name.max.x - body.min.x, c.body_width + 0.5F) << c.window;
    EXPECT_GT(name.max.y - name.min.y, 3 * 21.0F) << c.window << ": not wrapped";
  }
}

}  // namespace
}  // namespace brindlepot::app
