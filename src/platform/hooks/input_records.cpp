#include "platform/hooks/input_records.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/base/utf8.h"
#include "platform/hooks/hook_decisions.h"

namespace brindlepot::platform {

MouseRecord button_record(core::MouseButton button, bool pressed) {
  switch (button) {
    case core::MouseButton::Left:
      return {.flags = pressed ? kMouseLeftDown : kMouseLeftUp};
    case core::MouseButton::Right:
      return {.flags = pressed ? kMouseRightDown : kMouseRightUp};
    case core::MouseButton::Middle:
      return {.flags = pressed ? kMouseMiddleDown : kMouseMiddleUp};
    case core::MouseButton::Back:
      return {.mouse_data = 1, .flags = pressed ? kMouseXDown : kMouseXUp};
    case core::MouseButton::Forward:
      return {.mouse_data = 2, .flags = pressed ? kMouseXDown : kMouseXUp};
  }
  return {.flags = pressed ? kMouseLeftDown : kMouseLeftUp};
}
namespace {

bool is_control(char32_t code_point) {
  return code_point <= 0x1F || (code_point >= 0x7F && code_point <= 0x9F);
}

void add_unit(std::vector<InputRecord>& records, char16_t unit) {
  records.emplace_back(KeyboardRecord{0, static_cast<std::uint16_t>(unit), kKeyUnicode});
  records.emplace_back(KeyboardRecord{0, static_cast<std::uint16_t>(unit), kKeyUnicode | kKeyUp});
}

}  // namespace

std::int32_t wheel_amount(double notches) {
  if (std::isnan(notches)) return 0;
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(std::round(notches * kWheelDelta), kMin, kMax));
}

std::vector<InputRecord> wheel_records(double dx, double dy) {
  std::vector<InputRecord> records;
  if (dy != 0.0) records.emplace_back(MouseRecord{0, 0, wheel_amount(dy), kMouseWheel});
  if (dx != 0.0) records.emplace_back(MouseRecord{0, 0, wheel_amount(dx), kMouseHWheel});
  return records;
}

std::vector<InputRecord> text_records(std::string_view text) {
  std::vector<InputRecord> records;
  records.reserve(text.size() * 2);
  while (!text.empty()) {
    const core::Utf8Step step = core::decode_utf8_step(text);
    text.remove_prefix(step.length);
    char32_t code_point = step.code_point;
    if (is_control(code_point)) code_point = U' ';
    if (code_point >= 0x10000) {
      const char32_t offset = code_point - 0x10000;
      add_unit(records, static_cast<char16_t>(0xD800 + (offset >> 10)));
      add_unit(records, static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    } else {
      add_unit(records, static_cast<char16_t>(code_point));
    }
  }
  return records;
}

}  // namespace brindlepot::platform
