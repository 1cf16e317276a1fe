#include "core/settings/device_name.h"

#include "core/base/utf8.h"

namespace brindlepot::core {

namespace {

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Ill-formed bytes count as neither white space nor control characters; they are refused last.
bool has_visible_character(std::string_view name) {
  while (!name.empty()) {
    const Utf8Step step = decode_utf8_step(name);
    if (!step.valid || !is_unicode_white_space(step.code_point)) return true;
    name.remove_prefix(step.length);
  }
  return false;
}

bool has_control_character(std::string_view name) {
  while (!name.empty()) {
    const Utf8Step step = decode_utf8_step(name);
    if (step.valid && is_control(step.code_point)) return true;
    name.remove_prefix(step.length);
  }
  return false;
}

}  // namespace

std::expected<void, InvalidValue> validate_device_name(std::string_view name) {
  if (!has_visible_character(name)) return std::unexpected(InvalidValue("device_name must not be empty"));
  if (name.size() > kMaxDeviceNameBytes) return std::unexpected(InvalidValue("device_name must be 64 bytes or fewer"));
  if (has_control_character(name)) {
    return std::unexpected(InvalidValue("device_name must not contain control characters"));
  }
  // A name is shown, logged and sent to the peer as JSON text, none of which can carry
  // ill-formed UTF-8.
  if (!is_valid_utf8(name)) return std::unexpected(InvalidValue("device_name must be valid UTF-8"));
  return {};
}

}  // namespace brindlepot::core
