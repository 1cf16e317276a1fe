#include "app/pointer_output/pointer_output_event.h"

#include <fmt/core.h>

#include <ostream>

#include "core/base/overloaded.h"

namespace brindlepot::app {

std::ostream& operator<<(std::ostream& out, const InjectedMove& move) {
  return out << fmt::format("InjectedMove {{ at ({}, {}), sequence {}, delta ({}, {}), captured {} }}", move.x, move.y,
                            move.sequence, move.dx, move.dy, move.captured_at_us);
}

std::ostream& operator<<(std::ostream& out, const ButtonOutcome& outcome) {
  std::visit(core::Overloaded{
                 [&](const ButtonOutcome::NotMoved&) { out << "NotMoved"; },
                 [&](const ButtonOutcome::Moved& m) { out << "Moved(" << m.move << ")"; },
                 [&](const ButtonOutcome::Failed& f) { out << "Failed(" << f.error.debug() << ")"; },
             },
             outcome.data());
  return out;
}

std::ostream& operator<<(std::ostream& out, const PointerOutputEvent& event) {
  std::visit(
      core::Overloaded{
          [&](const PointerOutputEvent::StoppedAccepting&) { out << "StoppedAccepting"; },
          [&](const PointerOutputEvent::Moved& m) { out << "Moved(" << m.move << ")"; },
          [&](const PointerOutputEvent::InjectionFailed& f) { out << "InjectionFailed(" << f.error.debug() << ")"; },
          [&](const PointerOutputEvent::Recovered& r) { out << "Recovered(" << r.failures << ")"; },
      },
      event.data());
  return out;
}

}  // namespace brindlepot::app
