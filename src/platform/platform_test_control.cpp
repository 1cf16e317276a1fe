#include "platform/platform_test_control.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "core/base/named_choice.h"

namespace brindlepot::platform {
namespace {

std::expected<double, std::string> number(const nlohmann::json& event, const char* key, std::size_t index) {
  const auto found = event.find(key);
  if (found == event.end() || !found->is_number()) {
    return std::unexpected(fmt::format("input event {} needs the number \"{}\"", index, key));
  }
  return found->get<double>();
}

std::expected<TestInputEvent, std::string> read_event(const nlohmann::json& event, std::size_t index) {
  if (!event.is_object()) return std::unexpected(fmt::format("input event {} is not an object", index));
  const auto type = event.find("type");
  if (type == event.end() || !type->is_string()) {
    return std::unexpected(fmt::format("input event {} needs a \"type\"", index));
  }
  const std::string& name = type->get_ref<const std::string&>();
  TestInputEvent read;
  if (name == "move_to" || name == "motion" || name == "wheel") {
    const bool absolute = name == "move_to";
    read.kind = absolute ? TestInputEvent::Kind::MoveTo
                         : (name == "motion" ? TestInputEvent::Kind::Motion : TestInputEvent::Kind::Wheel);
    auto x = number(event, absolute ? "x" : "dx", index);
    if (!x) return std::unexpected(x.error());
    auto y = number(event, absolute ? "y" : "dy", index);
    if (!y) return std::unexpected(y.error());
    read.x = *x;
    read.y = *y;
    return read;
  }
  if (name == "button") {
    read.kind = TestInputEvent::Kind::Button;
    const auto button = event.find("button");
    auto which = core::variant_from_name<core::MouseButton>(
        button != event.end() && button->is_string() ? button->get_ref<const std::string&>() : "");
    if (!which) return std::unexpected(fmt::format("input event {} needs \"button\": \"left\", \"right\", …", index));
    read.button = *which;
    const auto pressed = event.find("pressed");
    if (pressed == event.end() || !pressed->is_boolean()) {
      return std::unexpected(fmt::format("input event {} needs \"pressed\": true or false", index));
    }
    read.pressed = pressed->get<bool>();
    return read;
  }
  return std::unexpected(fmt::format("input event {} has the unknown type \"{}\"", index, name));
}

}  // namespace

std::expected<std::vector<TestInputEvent>, std::string> read_test_input(const nlohmann::json& request) {
  const auto events = request.find("events");
  if (events == request.end() || !events->is_array()) return std::unexpected("input needs a list \"events\"");
  std::vector<TestInputEvent> read;
  for (std::size_t index = 0; index < events->size(); ++index) {
    auto event = read_event((*events)[index], index);
    if (!event) return std::unexpected(event.error());
    read.push_back(*event);
  }
  return read;
}

}  // namespace brindlepot::platform
