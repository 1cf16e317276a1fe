/*
 * Turns one line of text into a typed command or a refusal, and builds the JSON lines that answer
 * it. read_control_request parses the line, keeps its id and hands the object to read_command,
 * which picks the command by name and checks its fields with the small readers above it. Those
 * readers report a bad field as plain text, and read_control_request joins that text to the id.
 * Nothing is kept between calls.
 */
#include "app/interface/test_control/control_request.h"

#include <fmt/format.h>

#include <array>
#include <utility>

namespace brindlepot::app {
namespace {

using Json = nlohmann::json;

// A missing key and a value of another type give the same error. An empty text passes, so a caller
// that needs more must check it, as "screenshot" does.
std::expected<std::string, std::string> text_field(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::unexpected(fmt::format("\"{}\" must be a text", key));
  return found->get<std::string>();
}

std::expected<WidgetRef, std::string> widget_ref(const Json& object) {
  auto window = text_field(object, "window");
  if (!window) return std::unexpected(window.error());
  auto label = text_field(object, "label");
  if (!label) return std::unexpected(label.error());
  return WidgetRef{std::move(*window), std::move(*label)};
}

std::expected<std::optional<SettingsSection>, std::string> section_field(const Json& object) {
  const auto found = object.find("section");
  // An explicit null is a success that holds no section. A missing key is not the same: it falls
  // through to the error below.
  if (found != object.end() && found->is_null()) return std::optional<SettingsSection>();
  if (found != object.end() && found->is_string()) {
    for (const SettingsSection section : kSettingsSections) {
      if (settings_section_title(section) == found->get_ref<const std::string&>()) return section;
    }
  }
  // Built from the same titles the loop above matches, so the message lists what is accepted.
  std::string titles;
  for (const SettingsSection section : kSettingsSections) {
    titles += titles.empty() ? "" : ", ";
    titles += fmt::format("\"{}\"", settings_section_title(section));
  }
  return std::unexpected("\"section\" must be null or one of " + titles);
}

std::expected<ControlCommand, std::string> read_command(std::string_view name, const Json& object) {
  if (name == "frame") return FrameQuery{};
  if (name == "state") return StateQuery{};
  if (name == "quit") return QuitCommand{};
  if (name == "click" || name == "tick" || name == "type" || name == "choose") {
    auto widget = widget_ref(object);
    if (!widget) return std::unexpected(widget.error());
    if (name == "click") return ClickCommand{std::move(*widget)};
    if (name == "tick") {
      const auto on = object.find("on");
      if (on != object.end() && !on->is_boolean()) return std::unexpected(std::string("\"on\" must be true or false"));
      // A missing "on" means true; the type check above has already refused anything else that is
      // not a boolean.
      return TickCommand{std::move(*widget), on == object.end() || on->get<bool>()};
    }
    auto text = text_field(object, name == "type" ? "text" : "item");
    if (!text) return std::unexpected(text.error());
    if (name == "type") return TypeCommand{std::move(*widget), std::move(*text)};
    return ChooseCommand{std::move(*widget), std::move(*text)};
  }
  if (name == "settings") {
    auto section = section_field(object);
    if (!section) return std::unexpected(section.error());
    return SettingsCommand{*section};
  }
  if (name == "resize") {
    // Within what a window system gives a window; the window's own minimum still applies.
    constexpr int kLargest = 8192;
    const auto side = [&](const char* key) -> std::optional<int> {
      const auto found = object.find(key);
      if (found == object.end() || !found->is_number_integer()) return std::nullopt;
      // The range is checked at 64 bits before narrowing: 4294967297 is refused here, where a
      // direct cast to a 32-bit int would make it 1. A number such as 800.0 is already refused
      // above, as it is not stored as an integer.
      const auto value = found->get<std::int64_t>();
      if (value < 1 || value > kLargest) return std::nullopt;
      return static_cast<int>(value);
    };
    const auto width = side("width");
    const auto height = side("height");
    if (!width || !height) {
      return std::unexpected(fmt::format("\"width\" and \"height\" must be whole numbers from 1 to {}", kLargest));
    }
    return ResizeCommand{*width, *height};
  }
  if (name == "screenshot") {
    auto file = text_field(object, "file");
    if (!file || file->empty()) return std::unexpected(std::string("\"file\" must be the path of the PNG to write"));
    return ScreenshotCommand{std::filesystem::path(*file)};
  }
  static constexpr std::array<std::pair<std::string_view, PlatformCommand::Kind>, 4> kPlatform{{
      {"input", PlatformCommand::Kind::Input},
      {"injector", PlatformCommand::Kind::Injector},
      {"clipboard", PlatformCommand::Kind::Clipboard},
      {"permission", PlatformCommand::Kind::Permission},
  }};
  // The whole object is copied into the command; its other fields are not checked here.
  for (const auto& [platform_name, kind] : kPlatform) {
    if (name == platform_name) return PlatformCommand{kind, object};
  }
  return std::unexpected(fmt::format("unknown command \"{}\"", name));
}

// Indent -1 keeps the answer on one line, which the line-based protocol needs. The replace handler
// swaps invalid UTF-8 for U+FFFD, where the default handler would throw.
std::string dump(const Json& answer) {
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

std::expected<ControlRequest, ControlRefusal> read_control_request(std::string_view line) {
  Json object;
  try {
    object = Json::parse(line);
  } catch (const Json::parse_error& error) {
    // Without a parsed object there is no id to repeat, so the refusal carries null.
    return std::unexpected(ControlRefusal{nullptr, std::string("not JSON: ") + error.what()});
  }
  if (!object.is_object()) return std::unexpected(ControlRefusal{nullptr, "a command is a JSON object"});
  // Read before the name and the fields are checked, so that refusals from here on still carry the
  // caller's id.
  Json id = object.contains("id") ? object["id"] : Json(nullptr);
  const auto name = object.find("cmd");
  if (name == object.end() || !name->is_string()) {
    return std::unexpected(ControlRefusal{std::move(id), "a command needs \"cmd\", its name"});
  }
  auto command = read_command(name->get_ref<const std::string&>(), object);
  if (!command) return std::unexpected(ControlRefusal{std::move(id), std::move(command).error()});
  return ControlRequest{std::move(id), std::move(*command)};
}

std::string control_answer(const nlohmann::json& id, nlohmann::json fields) {
  Json answer = {{"ok", true}};
  if (!id.is_null()) answer["id"] = id;
  // Applied last, so a key in `fields` replaces one of the same name set above. A value that is
  // not an object is left out.
  if (fields.is_object()) answer.update(fields);
  return dump(answer);
}

std::string control_error(const nlohmann::json& id, std::string_view error) {
  Json answer = {{"ok", false}};
  if (!id.is_null()) answer["id"] = id;
  answer["error"] = std::string(error);
  return dump(answer);
}

}  // namespace brindlepot::app
