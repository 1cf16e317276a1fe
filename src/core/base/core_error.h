#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>

#include "core/base/control_state.h"
#include "core/base/serialization_error.h"
#include "core/base/tagged_variant.h"

namespace brindlepot::core {

// CoreError's kinds, apart so that they are complete in its base list.
struct CoreErrorKinds {
  struct InvalidTransition {
    ControlState from;
    std::string event;
    bool operator==(const InvalidTransition&) const = default;
  };
  struct FrameTooLarge {
    std::uint64_t got;
    std::uint64_t max;
    bool operator==(const FrameTooLarge&) const = default;
  };
  struct ClipboardTooLarge {
    std::uint64_t got;
    std::uint64_t max;
    bool operator==(const ClipboardTooLarge&) const = default;
  };
  struct ClipboardNotText {
    bool operator==(const ClipboardNotText&) const = default;
  };
  struct UnsupportedProtocolVersion {
    std::uint16_t peer;
    std::uint16_t min;
    std::uint16_t max;
    bool operator==(const UnsupportedProtocolVersion&) const = default;
  };
  struct QueueFull {
    std::uint64_t cap;
    bool operator==(const QueueFull&) const = default;
  };
  struct InvalidRealtimeOffer {
    bool operator==(const InvalidRealtimeOffer&) const = default;
  };
  struct InvalidMotionDatagram {
    bool operator==(const InvalidMotionDatagram&) const = default;
  };
  struct InvalidDictation {
    bool operator==(const InvalidDictation&) const = default;
  };
  struct InvalidKeyboardProfile {
    bool operator==(const InvalidKeyboardProfile&) const = default;
  };
  struct Serialization {
    SerializationError error;
    bool operator==(const Serialization&) const = default;
  };
  // An operating-system error, or an error kind (core/io_error_kind.h) with a text of its own
  // such as "connection closed mid-frame", which is then the whole description.
  struct Io {
    std::error_code error;
    std::string message{};
    bool operator==(const Io&) const = default;
  };
  struct Config {
    std::string text;
    bool operator==(const Config&) const = default;
  };
};

// The one error of the shared model: settings, the outbound queue, message validation and
// framing, the pointer-ownership state machine and the real-time datagrams. Each kind carries
// the data its fixed text needs; message() is the text shown and logged, debug() the
// developer's form. A plain value: copy, move and compare it freely.
class CoreError : public CoreErrorKinds,
                  public TaggedVariant<CoreErrorKinds::InvalidTransition, CoreErrorKinds::FrameTooLarge,
                                       CoreErrorKinds::ClipboardTooLarge, CoreErrorKinds::ClipboardNotText,
                                       CoreErrorKinds::UnsupportedProtocolVersion, CoreErrorKinds::QueueFull,
                                       CoreErrorKinds::InvalidRealtimeOffer, CoreErrorKinds::InvalidMotionDatagram,
                                       CoreErrorKinds::InvalidDictation, CoreErrorKinds::InvalidKeyboardProfile,
                                       CoreErrorKinds::Serialization, CoreErrorKinds::Io, CoreErrorKinds::Config> {
 public:
  // In declared order; Kind's values follow the same order.
  enum class Kind : std::uint8_t {
    InvalidTransition,
    FrameTooLarge,
    ClipboardTooLarge,
    ClipboardNotText,
    UnsupportedProtocolVersion,
    QueueFull,
    InvalidRealtimeOffer,
    InvalidMotionDatagram,
    InvalidDictation,
    InvalidKeyboardProfile,
    Serialization,
    Io,
    Config,
  };

  // The wrapped error of Serialization and Io, the next link of an error chain.
  using Cause = std::variant<SerializationError, std::error_code>;

  // Built from one kind's data: `return CoreError::QueueFull{cap};`. Only the kinds' own
  // structs convert, so a stray text or number never becomes an error by accident.
  using TaggedVariant::TaggedVariant;

  // The conversions of the failures that other code hands us.
  explicit CoreError(std::error_code io) : TaggedVariant(Io{io}) {}
  explicit CoreError(SerializationError serialization) : TaggedVariant(Serialization{std::move(serialization)}) {}

  Kind kind() const { return static_cast<Kind>(index()); }

  // "frame too large: 9000000 bytes exceeds the 8388608 byte limit", …
  std::string message() const;
  // `FrameTooLarge { got: 9000000, max: 8388608 }`, `ClipboardNotText`, `Config("…")`, …
  std::string debug() const;
  // A copy of the wrapped error for Serialization and Io (the original stays reachable through
  // get_if); none for every other kind, Config included.
  std::optional<Cause> cause() const;
};

// The cause's own display text.
std::string cause_message(const CoreError::Cause& cause);

// The name of a kind as the debug form prints it: "InvalidTransition", …
std::string_view core_error_kind_name(CoreError::Kind kind);

// The error_code's developer form: `Error { code: 2, category: "generic", message: "…" }`.
std::string debug_error_code(const std::error_code& error);

std::ostream& operator<<(std::ostream& out, const CoreError& error);

}  // namespace brindlepot::core
