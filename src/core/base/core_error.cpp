#include "core/base/core_error.h"

#include <fmt/core.h>

#include <array>
#include <ostream>

#include "core/base/debug_text.h"
#include "core/base/io_error_kind.h"
#include "core/base/named_choice.h"
#include "core/base/overloaded.h"

namespace brindlepot::core {

namespace {

constexpr std::array<std::string_view, 13> kKindNames{
    "InvalidTransition",     "FrameTooLarge",        "ClipboardTooLarge",
    "ClipboardNotText",      "UnsupportedProtocolVersion", "QueueFull",
    "InvalidRealtimeOffer",  "InvalidMotionDatagram", "InvalidDictation",
    "InvalidKeyboardProfile", "Serialization",        "Io",
    "Config"};
static_assert(kKindNames.size() == std::variant_size_v<CoreError::Data>);

}  // namespace

std::string_view core_error_kind_name(CoreError::Kind kind) {
  return name_in(kKindNames, kind, "Invalid");
}

std::string CoreError::message() const {
  return std::visit(
      Overloaded{
          [](const InvalidTransition& e) {
            return fmt::format("invalid state transition: {} cannot handle {}", control_state_name(e.from),
                               e.event);
          },
          [](const FrameTooLarge& e) {
            return fmt::format("frame too large: {} bytes exceeds the {} byte limit", e.got, e.max);
          },
          [](const ClipboardTooLarge& e) {
            return fmt::format("clipboard payload too large: {} bytes exceeds the {} byte limit", e.got, e.max);
          },
          [](const ClipboardNotText&) { return std::string("clipboard payload is not plain UTF-8 text"); },
          [](const UnsupportedProtocolVersion& e) {
            return fmt::format("protocol version {} is not supported (this build speaks {}..={})", e.peer, e.min,
                               e.max);
          },
          [](const QueueFull& e) {
            return fmt::format("outbound queue is full ({} reliable messages pending)", e.cap);
          },
          [](const InvalidRealtimeOffer&) { return std::string("invalid real-time motion channel offer"); },
          [](const InvalidMotionDatagram&) { return std::string("invalid real-time pointer datagram"); },
          [](const InvalidDictation&) { return std::string("invalid dictation message"); },
          [](const InvalidKeyboardProfile&) { return std::string("invalid keyboard shortcut profile"); },
          [](const Serialization& e) { return "serialization failed: " + e.error.message(); },
          [](const Io& e) { return "i/o error: " + (e.message.empty() ? e.error.message() : e.message); },
          [](const Config& e) { return "configuration error: " + e.text; },
      },
      data());
}

std::string CoreError::debug() const {
  return std::visit(
      Overloaded{
          [](const InvalidTransition& e) {
            return fmt::format("InvalidTransition {{ from: {}, event: {} }}", control_state_name(e.from),
                               debug_quoted(e.event));
          },
          [](const FrameTooLarge& e) {
            return fmt::format("FrameTooLarge {{ got: {}, max: {} }}", e.got, e.max);
          },
          [](const ClipboardTooLarge& e) {
            return fmt::format("ClipboardTooLarge {{ got: {}, max: {} }}", e.got, e.max);
          },
          [](const UnsupportedProtocolVersion& e) {
            return fmt::format("UnsupportedProtocolVersion {{ peer: {}, min: {}, max: {} }}", e.peer, e.min, e.max);
          },
          [](const QueueFull& e) { return fmt::format("QueueFull {{ cap: {} }}", e.cap); },
          [](const Serialization& e) { return fmt::format("Serialization({})", e.error.debug()); },
          [](const Io& e) {
            if (e.message.empty()) return fmt::format("Io({})", debug_error_code(e.error));
            const std::string kind = e.error.category() == io_error_kind_category()
                                         ? std::string(io_error_kind_name(static_cast<IoErrorKind>(e.error.value())))
                                         : debug_error_code(e.error);
            return fmt::format("Io(Custom {{ kind: {}, error: {} }})", kind, debug_quoted(e.message));
          },
          [](const Config& e) { return fmt::format("Config({})", debug_quoted(e.text)); },
          [this](const auto&) { return std::string(core_error_kind_name(kind())); },
      },
      data());
}

std::optional<CoreError::Cause> CoreError::cause() const {
  if (const auto* e = get_if<Serialization>()) return Cause(e->error);
  if (const auto* e = get_if<Io>()) return Cause(e->error);
  return std::nullopt;
}

std::string cause_message(const CoreError::Cause& cause) {
  return std::visit(Overloaded{
                        [](const SerializationError& e) { return e.message(); },
                        [](const std::error_code& e) { return e.message(); },
                    },
                    cause);
}

std::string debug_error_code(const std::error_code& error) {
  return fmt::format("Error {{ code: {}, category: {}, message: {} }}", error.value(),
                     debug_quoted(error.category().name()), debug_quoted(error.message()));
}

std::ostream& operator<<(std::ostream& out, const CoreError& error) { return out << error.message(); }

}  // namespace brindlepot::core
