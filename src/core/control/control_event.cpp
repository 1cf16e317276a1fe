#include "core/control/control_event.h"

#include <fmt/core.h>

#include <array>
#include <ostream>

#include "core/base/named_choice.h"

namespace brindlepot::core {

namespace {

constexpr std::array<std::string_view, 11> kNames{"connected",
                                                  "connection_lost",
                                                  "edge_crossed_outbound",
                                                  "remote_accepted_entry",
                                                  "remote_rejected_entry",
                                                  "remote_reported_exit",
                                                  "local_entry_applied",
                                                  "emergency_release",
                                                  "clear_emergency",
                                                  "peer_reclaimed_pointer",
                                                  "peer_handed_back_pointer"};
static_assert(kNames.size() == std::variant_size_v<ControlEvent::Data>);

constexpr std::array<std::string_view, 11> kDebugNames{
    "Connected",           "ConnectionLost",       "EdgeCrossedOutbound",  "RemoteAcceptedEntry",
    "RemoteRejectedEntry", "RemoteReportedExit",   "LocalEntryApplied",    "EmergencyRelease",
    "ClearEmergency",      "PeerReclaimedPointer", "PeerHandedBackPointer"};
static_assert(kDebugNames.size() == std::variant_size_v<ControlEvent::Data>);

}  // namespace

std::string_view control_event_name(ControlEvent::Kind kind) {
  return name_in(kNames, kind, "invalid");
}

std::string_view ControlEvent::name() const {
  return control_event_name(kind());
}

std::ostream& operator<<(std::ostream& out, const ControlEvent& event) {
  out << name_in(kDebugNames, event.kind());
  if (const auto* e = event.get_if<ControlEvent::Connected>()) {
    out << " { starts_local: " << (e->starts_local ? "true" : "false") << " }";
  } else if (const auto* e = event.get_if<ControlEvent::EdgeCrossedOutbound>()) {
    out << fmt::format(" {{ edge: {}, y_ratio: {} }}", variant_name(e->edge), e->y_ratio);
  } else if (const auto* e = event.get_if<ControlEvent::RemoteReportedExit>()) {
    out << fmt::format(" {{ edge: {}, y_ratio: {} }}", variant_name(e->edge), e->y_ratio);
  }
  return out;
}

}  // namespace brindlepot::core
