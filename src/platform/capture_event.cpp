#include "platform/capture_event.h"

#include <fmt/core.h>

#include <array>
#include <ostream>

#include "core/base/overloaded.h"

namespace brindlepot::platform {

namespace {

constexpr std::array<std::string_view, 6> kKindNames{"PointerMotion", "ButtonChanged", "WheelScrolled",
                                                     "KeyChanged",    "EmergencyChord", "SystemSuspending"};
static_assert(kKindNames.size() == std::variant_size_v<CaptureEvent>);

}  // namespace

std::string_view capture_event_kind_name(const CaptureEvent& event) { return kKindNames[event.index()]; }

std::string debug(const CaptureEvent& event) {
  return std::visit(
      core::Overloaded{
          [](const PointerMotion& e) {
            return fmt::format("PointerMotion {{ dx: {}, dy: {}, x: {}, y: {} }}", e.dx, e.dy, e.x, e.y);
          },
          [](const ButtonChanged& e) {
            return fmt::format("ButtonChanged {{ button: {}, pressed: {} }}", core::variant_name(e.button), e.pressed);
          },
          [](const WheelScrolled& e) { return fmt::format("WheelScrolled {{ dx: {}, dy: {} }}", e.dx, e.dy); },
          [](const KeyChanged& e) {
            return fmt::format("KeyChanged {{ key: {}, pressed: {}, repeat: {}, modifiers: {} }}", e.key.debug(),
                               e.pressed, e.repeat, e.modifiers);
          },
          [](const EmergencyChord&) { return std::string("EmergencyChord"); },
          [](const SystemSuspending&) { return std::string("SystemSuspending"); },
      },
      event);
}

std::ostream& operator<<(std::ostream& out, const CaptureEvent& event) { return out << debug(event); }

}  // namespace brindlepot::platform
