#pragma once

// The test-control endpoint's commands: one JSON object a line, {"cmd": <name>, …}, with an
// optional "id" of any JSON type that the answer repeats.
//   {"cmd": "frame"}                                     the facade's last frame
//   {"cmd": "state"}                                     runtime_status, link, pointer_state, notice
//   {"cmd": "click", "window": W, "label": L}
//   {"cmd": "tick", "window": W, "label": L, "on": true}  a checkbox to the given state (default on)
//   {"cmd": "type", "window": W, "label": L, "text": T}   clicks the field, then types T
//   {"cmd": "choose", "window": W, "label": L, "item": I} opens the combo box, picks the item
//   {"cmd": "settings", "section": "Clipboard"}          a section by its title; null closes them
//   {"cmd": "screenshot", "file": P}                     the window as a PNG at P
//   {"cmd": "resize", "width": W, "height": H}           the window's inside to W × H points
//   {"cmd": "quit"}                                      the tray's Quit
//   {"cmd": "input" | "injector" | "clipboard" | "permission", …}   the platform's own
#include <cstdint>
#include <expected>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/interface/state/settings_section.h"

namespace brindlepot::app {

struct WidgetRef {
  std::string window;
  std::string label;
  bool operator==(const WidgetRef&) const = default;
};

struct FrameQuery {
  bool operator==(const FrameQuery&) const = default;
};
struct StateQuery {
  bool operator==(const StateQuery&) const = default;
};
struct ClickCommand {
  WidgetRef widget;
  bool operator==(const ClickCommand&) const = default;
};
struct TickCommand {
  WidgetRef widget;
  bool on = true;
  bool operator==(const TickCommand&) const = default;
};
struct TypeCommand {
  WidgetRef widget;
  std::string text;
  bool operator==(const TypeCommand&) const = default;
};
struct ChooseCommand {
  WidgetRef widget;
  std::string item;
  bool operator==(const ChooseCommand&) const = default;
};
struct SettingsCommand {
  std::optional<SettingsSection> section;  // none closes the settings page
  bool operator==(const SettingsCommand&) const = default;
};
struct ScreenshotCommand {
  std::filesystem::path file;
  bool operator==(const ScreenshotCommand&) const = default;
};
struct ResizeCommand {
  int width = 0;
  int height = 0;
  bool operator==(const ResizeCommand&) const = default;
};
struct QuitCommand {
  bool operator==(const QuitCommand&) const = default;
};
struct PlatformCommand {
  enum class Kind : std::uint8_t { Input, Injector, Clipboard, Permission };
  Kind kind = Kind::Input;
  nlohmann::json request;  // the whole command object
  bool operator==(const PlatformCommand&) const = default;
};

using ControlCommand = std::variant<FrameQuery, StateQuery, ClickCommand, TickCommand, TypeCommand, ChooseCommand,
                                    SettingsCommand, ScreenshotCommand, ResizeCommand, QuitCommand, PlatformCommand>;

struct ControlRequest {
  nlohmann::json id;  // null when the line gave none
  ControlCommand command;
};

// A line that is not a command: the error answer's text, and the id when one could be read.
struct ControlRefusal {
  nlohmann::json id;
  std::string error;
};

std::expected<ControlRequest, ControlRefusal> read_control_request(std::string_view line);

// {"ok": true, "id": …} merged with `fields` (an object); the id only when not null.
std::string control_answer(const nlohmann::json& id, nlohmann::json fields = nlohmann::json::object());
// {"ok": false, "id": …, "error": text}.
std::string control_error(const nlohmann::json& id, std::string_view error);

}  // namespace brindlepot::app
