#include "platform/mock/mock_test_control.h"

#include <nlohmann/json.hpp>

#include "core/base/named_choice.h"
#include "core/input/keyboard_action.h"

namespace brindlepot::platform {
namespace {

constexpr std::string_view kNoAdapter = "the program has made no mock platform yet";

nlohmann::json point(double x, double y) {
  return {{"x", x}, {"y", y}};
}

nlohmann::json describe(const InjectorCall& call) {
  return std::visit(
      [](const auto& made) -> nlohmann::json {
        using Call = std::decay_t<decltype(made)>;
        if constexpr (std::is_same_v<Call, SystemActionCall>) {
          return {{"call", "system_action"}, {"action", core::variant_name(made.action)}};
        } else if constexpr (std::is_same_v<Call, OpenCalculatorCall>) {
          return {{"call", "open_calculator"}};
        } else if constexpr (std::is_same_v<Call, TypeTextCall>) {
          return {{"call", "type_text"}, {"text", made.text}};
        } else if constexpr (std::is_same_v<Call, MovePointerByCall>) {
          return {{"call", "move_pointer_by"}, {"dx", made.dx}, {"dy", made.dy}};
        } else if constexpr (std::is_same_v<Call, MovePointerToCall>) {
          return {{"call", "move_pointer_to"}, {"x", made.x}, {"y", made.y}};
        } else if constexpr (std::is_same_v<Call, MouseButtonCall>) {
          return {{"call", "mouse_button"}, {"button", core::variant_name(made.button)}, {"pressed", made.pressed}};
        } else if constexpr (std::is_same_v<Call, ScrollCall>) {
          return {{"call", "scroll"}, {"dx", made.dx}, {"dy", made.dy}};
        } else {
          return {{"call", "key"}, {"key", std::string(made.key.name())}, {"pressed", made.pressed}};
        }
      },
      call);
}

}  // namespace

PlatformTestControl::Answer MockTestControl::input(const nlohmann::json& request) {
  auto events = read_test_input(request);
  if (!events) return std::unexpected(events.error());
  auto parts = keeper_->current();
  if (!parts) return std::unexpected(std::string(kNoAdapter));
  nlohmann::json swallowed = nlohmann::json::array();
  for (const TestInputEvent& event : *events) {
    switch (event.kind) {
      case TestInputEvent::Kind::MoveTo: {
        const PixelPoint at = parts->desktop->cursor();
        swallowed.push_back(parts->capture->move_mouse(event.x - at.x, event.y - at.y));
        break;
      }
      case TestInputEvent::Kind::Motion:
        swallowed.push_back(parts->capture->move_mouse(event.x, event.y));
        break;
      case TestInputEvent::Kind::Button:
        swallowed.push_back(parts->capture->feed(ButtonChanged{.button = event.button, .pressed = event.pressed}));
        break;
      case TestInputEvent::Kind::Wheel:
        swallowed.push_back(parts->capture->feed(WheelScrolled{.dx = event.x, .dy = event.y}));
        break;
    }
  }
  return nlohmann::json{{"swallowed", std::move(swallowed)}};
}

PlatformTestControl::Answer MockTestControl::injector() {
  auto parts = keeper_->current();
  if (!parts) return std::unexpected(std::string(kNoAdapter));
  nlohmann::json calls = nlohmann::json::array();
  for (const RecordedCall& recorded : parts->injector->log()) {
    nlohmann::json call = describe(recorded.call);
    if (recorded.error) call["error"] = recorded.error->message();
    calls.push_back(std::move(call));
  }
  const PixelPoint cursor = parts->desktop->cursor();
  // The injector keeps only its newest calls: "dropped" is the number of the first one sent.
  return nlohmann::json{{"calls", std::move(calls)},
                        {"dropped", parts->injector->dropped_calls()},
                        {"cursor", point(cursor.x, cursor.y)}};
}

PlatformTestControl::Answer MockTestControl::clipboard(const nlohmann::json& request) {
  auto parts = keeper_->current();
  if (!parts) return std::unexpected(std::string(kNoAdapter));
  if (const auto text = request.find("text"); text != request.end()) {
    if (text->is_null()) {
      parts->clipboard->set_text(std::nullopt);
    } else if (text->is_string()) {
      parts->clipboard->set_text(text->get<std::string>());
    } else {
      return std::unexpected(std::string("\"text\" must be a string or null"));
    }
  }
  const std::optional<std::string> now = parts->clipboard->text();
  return nlohmann::json{{"text", now ? nlohmann::json(*now) : nlohmann::json(nullptr)}};
}

PlatformTestControl::Answer MockTestControl::permission(const nlohmann::json& request) {
  const auto state = request.find("state");
  if (state != request.end() && state->is_string()) {
    const std::string& name = state->get_ref<const std::string&>();
    for (const PermissionState candidate :
         {PermissionState::Granted, PermissionState::Denied, PermissionState::Unknown}) {
      if (permission_state_name(candidate) == name) {
        keeper_->set_permission(candidate);
        return nlohmann::json{{"state", name}};
      }
    }
  }
  return std::unexpected(std::string("permission needs \"state\": \"granted\", \"denied\" or \"unknown\""));
}

}  // namespace brindlepot::platform
