#include "app/interface/test_control/test_control.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/interface/kit/ui.h"
#include "app/interface/state/desktop_app.h"
#include "platform/mock/mock_platform_keeper.h"
#include "platform/mock/mock_test_control.h"
#include "support/recording_frame.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using Json = nlohmann::json;

// A small page of the widgets the driver acts on, the endpoint's interface-thread half in front of
// it as in the window (input before the frame begins, commands answered from the last frame),
// and the bare application record.
class TestControlTest : public ::testing::Test {
 protected:
  TestControlTest() {
    auto [request_sender, request_receiver] = core::make_channel<std::string>();
    auto [answer_sender, answer_receiver] = core::make_channel<std::string>();
    requests_.emplace(std::move(request_sender));
    answers_.emplace(std::move(answer_receiver));
    control_.emplace(std::move(request_receiver), std::move(answer_sender),
                     std::make_shared<platform::MockTestControl>(keeper_));
    test::UiHarness::Options options;
    options.before_frame = [this] {
      // A window system's key map, so Ctrl+A reaches the fields as it does in the window.
      ImGui::GetIO().KeyMap[ImGuiKey_A] = 'A';
      control_->before_toolkit_frame();
      control_->at_frame_start(app_, &harness_->ui(), frame_);
    };
    harness_.emplace([this](Ui& ui) { draw(ui); }, options);
    harness_->frame();
  }

  void draw(Ui& ui) {
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({800, 600});
    ui.begin_window("w");
    // A heading with the button's text: commands act on the button.
    ui.label("Continue");
    ui.checkbox("I agree", agreed_);
    ui.begin_disabled(!agreed_);
    if (ui.button("Continue")) ++continued_;
    ui.end_disabled();
    ui.text_field("##name", name_);
    if (ui.begin_combo("microphone", microphone_, 200)) {
      for (const char* item : {"   Built-in", "   Headset"}) {
        if (ui.selectable(item, microphone_ == item)) microphone_ = item;
      }
      ui.end_combo();
    }
    ui.end_window();
  }

  // Sends one line and runs frames until its answer arrives.
  Json ask(const std::string& line, int frames = 100) {
    EXPECT_TRUE(requests_->send(std::string(line)));
    for (int i = 0; i < frames; ++i) {
      harness_->frame();
      if (auto answer = answers_->try_recv()) return Json::parse(*answer);
    }
    ADD_FAILURE() << "no answer to " << line;
    return Json();
  }

  std::shared_ptr<platform::MockPlatformKeeper> keeper_ =
      std::make_shared<platform::MockPlatformKeeper>(platform::MockPlatformOptions{});
  DesktopApp app_;
  test::RecordingFrame frame_;
  std::optional<core::Sender<std::string>> requests_;
  std::optional<core::Receiver<std::string>> answers_;
  std::optional<TestControl> control_;
  std::optional<test::UiHarness> harness_;
  bool agreed_ = false;
  int continued_ = 0;
  std::string name_ = "My Windows PC";
  std::string microphone_ = "   Built-in";
};

TEST_F(TestControlTest, TheFrameListsTheRecordedWidgets) {
  const Json answer = ask(R"({"cmd":"frame","id":1})");
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer;
  EXPECT_EQ(answer["id"], 1);
  EXPECT_EQ(answer["windows"], Json::array({"w"}));
  const Json& widgets = answer["widgets"];
  const auto find = [&](const std::string& label) {
    for (const Json& widget : widgets) {
      if (widget["label"] == label) return widget;
    }
    return Json();
  };
  EXPECT_EQ(find("I agree")["kind"], "checkbox");
  EXPECT_EQ(find("I agree")["value"], "false");
  EXPECT_EQ(widgets[1]["kind"], "label");
  EXPECT_EQ(widgets[1]["label"], "Continue");
  EXPECT_EQ(widgets[3]["kind"], "button");
  EXPECT_EQ(widgets[3]["label"], "Continue");
  EXPECT_FALSE(widgets[3]["enabled"].get<bool>());
  EXPECT_EQ(find("##name")["value"], "My Windows PC");
  EXPECT_EQ(find("microphone")["kind"], "combo");
  EXPECT_EQ(find("microphone")["window"], "w");
  EXPECT_EQ(find("microphone")["rect"].size(), 4U);
}

TEST_F(TestControlTest, WidgetActionsGoThroughTheToolkitAndAreAnsweredOnceDone) {
  // A disabled button is refused rather than clicked without effect.
  Json answer = ask(R"({"cmd":"click","window":"w","label":"Continue"})");
  EXPECT_FALSE(answer["ok"].get<bool>());
  EXPECT_EQ(answer["error"], "\"Continue\" in \"w\" is disabled");

  answer = ask(R"({"cmd":"tick","window":"w","label":"I agree"})");
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer;
  EXPECT_TRUE(agreed_);
  // Ticking a ticked box changes nothing.
  EXPECT_TRUE(ask(R"({"cmd":"tick","window":"w","label":"I agree"})")["ok"].get<bool>());
  EXPECT_TRUE(agreed_);

  answer = ask(R"({"cmd":"click","window":"w","label":"Continue"})");
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer;
  EXPECT_EQ(continued_, 1);

  // Typing replaces the field's text.
  answer = ask(R"({"cmd":"type","window":"w","label":"##name","text":"Desk A"})");
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer;
  EXPECT_EQ(name_, "Desk A");

  answer = ask(R"({"cmd":"choose","window":"w","label":"microphone","item":"Headset"})");
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer;
  EXPECT_EQ(microphone_, "   Headset");
}

TEST_F(TestControlTest, ActionsOnWhatIsNotThereAreRefused) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {R"({"cmd":"click","window":"w","label":"Nope"})", "no widget \"Nope\" in window \"w\""},
      {R"({"cmd":"click","window":"other","label":"I agree"})", "no widget \"I agree\" in window \"other\""},
      {R"({"cmd":"tick","window":"w","label":"##name"})", "\"##name\" is not a checkbox"},
      {R"({"cmd":"choose","window":"w","label":"microphone","item":"Webcam"})",
       "no item \"Webcam\" in the open box of \"w\""},
      {R"({"cmd":"screenshot","file":"x.png"})", "could not save the screenshot: there is no window to read"},
  };
  for (const Case& test : cases) {
    const Json answer = ask(test.line, 3 * TestControl::kItemFrames);
    EXPECT_FALSE(answer["ok"].get<bool>()) << test.line;
    EXPECT_EQ(answer["error"], test.error) << test.line;
  }
}

TEST_F(TestControlTest, BadLinesGetAnErrorAndTheNextCommandIsStillAnswered) {
  const Json refused = ask("{bad");
  EXPECT_FALSE(refused["ok"].get<bool>());
  EXPECT_TRUE(refused["error"].get<std::string>().starts_with("not JSON: ")) << refused;
  EXPECT_FALSE(ask(R"({"id":4,"cmd":"fly"})")["ok"].get<bool>());
  EXPECT_TRUE(ask(R"({"cmd":"state"})")["ok"].get<bool>());
}

TEST_F(TestControlTest, StateSettingsAndQuitReachTheApplication) {
  app_.notice = "Your settings were saved.";
  Json answer = ask(R"({"cmd":"state"})");
  EXPECT_EQ(answer["runtime_status"], "Stopped");
  EXPECT_EQ(answer["link"]["state"], "idle");
  EXPECT_EQ(answer["link"]["peer_device_name"], nullptr);
  EXPECT_EQ(answer["pointer_state"], "Disconnected");
  EXPECT_EQ(answer["notice"], "Your settings were saved.");

  EXPECT_TRUE(ask(R"({"cmd":"settings","section":"Clipboard"})")["ok"].get<bool>());
  EXPECT_EQ(app_.settings_section, stored_byte(SettingsSection::Clipboard));
  EXPECT_TRUE(ask(R"({"cmd":"settings","section":null})")["ok"].get<bool>());
  EXPECT_EQ(app_.settings_section, kNoSettingsSection);

  EXPECT_TRUE(ask(R"({"cmd":"quit"})")["ok"].get<bool>());
  EXPECT_TRUE(app_.quitting);
  EXPECT_EQ(frame_.kinds(), std::vector<ViewportCommand::Kind>{ViewportCommand::Kind::Close});
}

TEST_F(TestControlTest, PlatformCommandsReachTheProgramsMockComputer) {
  EXPECT_EQ(ask(R"({"cmd":"injector"})")["error"], "the program has made no mock platform yet");
  const std::unique_ptr<platform::MockAdapter> adapter = keeper_->make(true);
  adapter->place_cursor({100, 100});

  Json answer = ask(R"({"cmd":"input","events":[{"type":"motion","dx":5,"dy":-2},{"type":"move_to","x":300,"y":40}]})");
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer;
  EXPECT_EQ(answer["swallowed"], Json::array({false, false}));
  answer = ask(R"({"cmd":"injector"})");
  EXPECT_EQ(answer["cursor"], (Json{{"x", 300}, {"y", 40}}));
  EXPECT_EQ(answer["calls"], Json::array());
  ASSERT_TRUE(adapter->injector().move_pointer_to(7, 8));
  EXPECT_EQ(ask(R"({"cmd":"injector"})")["calls"],
            Json::array({{{"call", "move_pointer_to"}, {"x", 7.0}, {"y", 8.0}}}));

  EXPECT_EQ(ask(R"({"cmd":"clipboard","text":"from the driver"})")["text"], "from the driver");
  EXPECT_EQ(adapter->mock_clipboard().text(), "from the driver");
  adapter->mock_clipboard().set_text(std::nullopt);
  EXPECT_EQ(ask(R"({"cmd":"clipboard"})")["text"], nullptr);

  EXPECT_TRUE(ask(R"({"cmd":"permission","state":"denied"})")["ok"].get<bool>());
  EXPECT_EQ(adapter->permissions().front().state, platform::PermissionState::Denied);
  EXPECT_EQ(ask(R"({"cmd":"input","events":[{"type":"jump"}]})")["error"],
            "input event 0 has the unknown type \"jump\"");
}

}  // namespace
}  // namespace brindlepot::app
