#include "app/engine/engine_output.h"

#include <fmt/core.h>

#include <array>

#include "core/base/named_choice.h"
#include "core/base/overloaded.h"

namespace brindlepot::app {

namespace {

constexpr std::array<std::string_view, 9> kKindNames{
    "ControlChanged", "EmergencyReleaseNotice", "EmergencyCleared", "ClipboardSent",  "ClipboardReceived",
    "ErrorNotice",    "HandoffDiagnostic",      "DictateKey",       "DictationCancel"};
static_assert(kKindNames.size() == std::variant_size_v<EngineOutput::Data>);

}  // namespace

std::string_view engine_output_kind_name(EngineOutput::Kind kind) {
  return core::name_in(kKindNames, kind, "Invalid");
}

std::string_view EngineOutput::name() const {
  return engine_output_kind_name(kind());
}

std::optional<std::string> engine_output_line(const EngineOutput& output) {
  return std::visit(core::Overloaded{
                        [](const EngineOutput::ControlChanged& e) -> std::optional<std::string> {
                          return fmt::format("[brindlepot] control: {} -> {}\n", core::control_state_log_name(e.from),
                                             core::control_state_log_name(e.to));
                        },
                        [](const EngineOutput::EmergencyReleaseNotice&) -> std::optional<std::string> {
                          return "[brindlepot] EMERGENCY RELEASE: control returned to this machine\n";
                        },
                        [](const EngineOutput::EmergencyCleared&) -> std::optional<std::string> {
                          return "[brindlepot] emergency release cleared; switching is available again\n";
                        },
                        [](const EngineOutput::ClipboardSent& e) -> std::optional<std::string> {
                          return fmt::format("[brindlepot] clipboard sent ({} bytes)\n", e.bytes);
                        },
                        [](const EngineOutput::ClipboardReceived& e) -> std::optional<std::string> {
                          return fmt::format("[brindlepot] clipboard received ({} bytes)\n", e.bytes);
                        },
                        [](const EngineOutput::ErrorNotice& e) -> std::optional<std::string> {
                          return fmt::format("[brindlepot] error ({}): {}\n", e.code, e.message);
                        },
                        [](const HandoffDiagnostic&) -> std::optional<std::string> { return std::nullopt; },
                        [](const EngineOutput::DictateKey&) -> std::optional<std::string> { return std::nullopt; },
                        [](const EngineOutput::DictationCancel&) -> std::optional<std::string> { return std::nullopt; },
                    },
                    output.data());
}

}  // namespace brindlepot::app
