#include "app/interface/test_control/control_request.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace brindlepot::app {
namespace {

using Json = nlohmann::json;

struct ReadCase {
  std::string line;
  ControlCommand command;
};

TEST(ControlRequest, ReadsEveryCommand) {
  const ReadCase cases[] = {
      {R"({"cmd":"frame"})", FrameQuery{}},
      {R"({"cmd":"state"})", StateQuery{}},
      {R"({"cmd":"quit"})", QuitCommand{}},
      {R"({"cmd":"click","window":"Velnor","label":"Accept and continue"})",
       ClickCommand{{"Velnor", "Accept and continue"}}},
      {R"({"cmd":"tick","window":"w","label":"I agree"})", TickCommand{{"w", "I agree"}, true}},
      {R"({"cmd":"tick","window":"w","label":"I agree","on":false})", TickCommand{{"w", "I agree"}, false}},
      {R"({"cmd":"type","window":"w","label":"##name","text":"Desk A"})", TypeCommand{{"w", "##name"}, "Desk A"}},
      {R"({"cmd":"choose","window":"w","label":"mic","item":"Built-in"})", ChooseCommand{{"w", "mic"}, "Built-in"}},
      {R"({"cmd":"settings","section":"Mouse & keyboard"})", SettingsCommand{SettingsSection::MouseAndKeyboard}},
      {R"({"cmd":"settings","section":null})", SettingsCommand{std::nullopt}},
      {R"({"cmd":"screenshot","file":"/tmp/a.png"})", ScreenshotCommand{"/tmp/a.png"}},
      {R"({"cmd":"injector"})", PlatformCommand{PlatformCommand::Kind::Injector, Json{{"cmd", "injector"}}}},
      {R"({"cmd":"permission","state":"denied"})",
       PlatformCommand{PlatformCommand::Kind::Permission, Json{{"cmd", "permission"}, {"state", "denied"}}}},
      {R"({"cmd":"clipboard"})", PlatformCommand{PlatformCommand::Kind::Clipboard, Json{{"cmd", "clipboard"}}}},
      {R"({"cmd":"input","events":[]})",
       PlatformCommand{PlatformCommand::Kind::Input, Json{{"cmd", "input"}, {"events", Json::array()}}}},
  };
  for (const ReadCase& test : cases) {
    auto read = read_control_request(test.line);
    ASSERT_TRUE(read) << test.line << ": " << read.error().error;
    EXPECT_TRUE(read->command == test.command) << test.line;
    EXPECT_TRUE(read->id.is_null()) << test.line;
  }
}

struct RefusalCase {
  std::string line;
  std::string error;  // the start of the error text
  Json id;
};

TEST(ControlRequest, RefusesWhatIsNotACommandWithATextAndTheId) {
  const RefusalCase cases[] = {
      {"{bad", "not JSON: ", nullptr},
      {"", "not JSON: ", nullptr},
      {"[1,2]", "a command is a JSON object", nullptr},
      {R"({"id":7})", "a command needs \"cmd\", its name", 7},
      {R"({"id":"x","cmd":3})", "a command needs \"cmd\", its name", "x"},
      {R"({"id":1,"cmd":"dance"})", "unknown command \"dance\"", 1},
      {R"({"id":2,"cmd":"click","label":"OK"})", "\"window\" must be a text", 2},
      {R"({"cmd":"click","window":"w","label":5})", "\"label\" must be a text", nullptr},
      {R"({"cmd":"tick","window":"w","label":"a","on":"yes"})", "\"on\" must be true or false", nullptr},
      {R"({"cmd":"type","window":"w","label":"a"})", "\"text\" must be a text", nullptr},
      {R"({"cmd":"choose","window":"w","label":"a"})", "\"item\" must be a text", nullptr},
      {R"({"cmd":"settings","section":"Wallpaper"})", "\"section\" must be null or one of \"Screens\"", nullptr},
      {R"({"cmd":"settings"})", "\"section\" must be null or one of", nullptr},
      {R"({"cmd":"screenshot","file":""})", "\"file\" must be the path of the PNG to write", nullptr},
  };
  for (const RefusalCase& test : cases) {
    auto read = read_control_request(test.line);
    ASSERT_FALSE(read) << test.line;
    EXPECT_TRUE(read.error().error.starts_with(test.error)) << test.line << " gave: " << read.error().error;
    EXPECT_EQ(read.error().id, test.id) << test.line;
  }
}

TEST(ControlRequest, AnswersAreOneLineOfJsonWithTheIdWhenGiven) {
  EXPECT_EQ(control_answer(nullptr), R"({"ok":true})");
  EXPECT_EQ(control_answer(3, {{"notice", "Hi"}}), R"({"id":3,"notice":"Hi","ok":true})");
  EXPECT_EQ(control_error("a", "no widget"), R"({"error":"no widget","id":"a","ok":false})");
  // A label that is not UTF-8 still makes an answer, and a line break cannot end it early.
  const std::string answer = control_answer(nullptr, {{"label", std::string("a\xff\nb")}});
  EXPECT_EQ(answer.find('\n'), std::string::npos);
  EXPECT_TRUE(Json::parse(answer)["ok"].get<bool>());
}

}  // namespace
}  // namespace brindlepot::app
