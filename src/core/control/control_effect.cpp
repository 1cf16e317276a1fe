#include "core/control/control_effect.h"

#include <fmt/core.h>

#include <array>
#include <ostream>

#include "core/base/named_choice.h"

namespace brindlepot::core {

namespace {

constexpr std::array<std::string_view, 9> kNames{"SendLeaveScreen",       "SendEnterScreen",  "ReleaseForwardedInputs",
                                                 "ReleaseInjectedInputs", "ResumeLocalInput", "SuppressLocalInput",
                                                 "WarpToEntry",           "ParkPointer",      "ResetEdgePush"};
static_assert(kNames.size() == std::variant_size_v<ControlEffect::Data>);

template <class T>
void print_point(std::ostream& out, const T& effect) {
  out << fmt::format(" {{ edge: {}, y_ratio: {} }}", variant_name(effect.edge), effect.y_ratio);
}

}  // namespace

std::string_view control_effect_name(ControlEffect::Kind kind) {
  return name_in(kNames, kind, "Invalid");
}

std::string_view ControlEffect::name() const {
  return control_effect_name(kind());
}

std::ostream& operator<<(std::ostream& out, const ControlEffect& effect) {
  out << effect.name();
  if (const auto* e = effect.get_if<ControlEffect::SendLeaveScreen>()) {
    print_point(out, *e);
  } else if (const auto* e = effect.get_if<ControlEffect::SendEnterScreen>()) {
    print_point(out, *e);
  } else if (const auto* e = effect.get_if<ControlEffect::WarpToEntry>()) {
    print_point(out, *e);
  }
  return out;
}

}  // namespace brindlepot::core
