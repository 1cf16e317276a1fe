#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/base/core_error.h"
#include "core/wire/message_variants.h"

namespace brindlepot::core {

// Limits that Message::validate enforces. Lengths are UTF-8 bytes; every bound is inclusive.
inline constexpr std::size_t kMaxCertificateDerBytes = 8192;
inline constexpr std::size_t kAuthTokenBytes = 32;
inline constexpr std::uint64_t kMaxClipboardBytes = 1048576;
inline constexpr std::size_t kMaxDeviceIdBytes = 128;
inline constexpr std::size_t kMaxMicrophoneNameBytes = 200;
inline constexpr std::size_t kMaxDictationReasonBytes = 300;
inline constexpr std::size_t kMaxDictationTextBytes = 16384;
inline constexpr std::size_t kMaxInventoryModels = 4;
inline constexpr std::size_t kMaxInventoryMicrophones = 32;
inline constexpr std::uint8_t kMaxPercent = 100;

// One message of the reliable channel: exactly one of the 37 variants of core/message_variants.h.
// A plain value: copy, move and compare it freely.
//
//   Message hello = msg::ScreenAck{.seq = 7, .accepted = false};
//   if (const auto* ack = hello.get_if<msg::ScreenAck>()) …
class Message {
 public:
  using Variant =
      std::variant<msg::Hello, msg::HelloAck, msg::VersionRejected, msg::PairRequest, msg::PairConfirm, msg::PairResult,
                   msg::RealtimeOffer, msg::RealtimeReady, msg::RealtimeUnavailable, msg::Heartbeat, msg::HeartbeatAck,
                   msg::Disconnect, msg::InputSourceState, msg::LayoutState, msg::EnterScreen, msg::LeaveScreen,
                   msg::ScreenAck, msg::MouseMotion, msg::MouseButton, msg::Scroll, msg::KeyboardAction, msg::Key,
                   msg::ReleaseAllInputs, msg::ClipboardOffer, msg::ClipboardText, msg::SharedSettings,
                   msg::KeyboardProfileState, msg::KeyboardProfileUpdate, msg::DictationInventory,
                   msg::DictationPrepare, msg::DictationStart, msg::DictationStop, msg::DictationLevel,
                   msg::DictationStatus, msg::DictationText, msg::DictationPreview, msg::Status>;

  static constexpr std::size_t kVariantCount = std::variant_size_v<Variant>;

  template <std::size_t I>
  using VariantAt = std::variant_alternative_t<I, Variant>;

  template <class T>
  static constexpr bool is_variant_v = []<std::size_t... I>(std::index_sequence<I...>) {
    return (std::is_same_v<T, VariantAt<I>> || ...);
  }
  (std::make_index_sequence<kVariantCount>{});

  // The wire names in declared order: the values "t" may take, and the list that a reader's
  // "unknown variant" text spells out.
  static constexpr std::array<std::string_view, kVariantCount> kWireNames =
      []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, kVariantCount>{VariantAt<I>::kWireName...};
  }
  (std::make_index_sequence<kVariantCount>{});

  template <class T>
  requires(is_variant_v<std::remove_cvref_t<T>>) Message(T&& value)
      : value_(std::forward<T>(value)) {}  // NOLINT(google-explicit-constructor)

  // Index in declared order, 0 (Hello) to 36 (Status).
  std::size_t index() const { return value_.index(); }

  // "Hello", "ScreenAck", …: the value of the key "t".
  std::string_view wire_name() const;
  // "hello", "screen_ack", …: for log records and error texts only, never on the wire.
  std::string_view kind_name() const;
  // Whether the link may send it only while a session is established (23 of the 37 kinds);
  // handshake, heartbeat, negotiation, refusal, release-all and Status pass at any time.
  bool needs_session() const;

  // The size and range limits every message keeps, on both sides of the wire. Byte lengths
  // count UTF-8 bytes; every bound is inclusive. Besides the pointer deltas of MouseMotion and
  // MouseButton, the scroll deltas and the y ratios of LeaveScreen and EnterScreen must be
  // finite too: a non-finite float is written as null, which the peer's reader refuses, so
  // letting one through would end the session.
  std::expected<void, CoreError> validate() const;

  // The compact JSON object: "t" first, then the fields in declared order. Does not validate.
  std::string to_json() const;
  // The same, appended to `out`.
  void write_json(std::string& out) const;

  const Variant& variant() const { return value_; }
  Variant& variant() { return value_; }

  template <class T>
  const T* get_if() const {
    return std::get_if<T>(&value_);
  }
  template <class T>
  T* get_if() {
    return std::get_if<T>(&value_);
  }
  template <class T>
  bool holds() const {
    return std::holds_alternative<T>(value_);
  }

  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) const {
    return std::visit(std::forward<Visitor>(visitor), value_);
  }
  template <class Visitor>
  decltype(auto) visit(Visitor&& visitor) {
    return std::visit(std::forward<Visitor>(visitor), value_);
  }

  // The variant index of a wire name (exact bytes, case matters); none for anything else, the
  // kind names included.
  static std::optional<std::size_t> index_of_wire_name(std::string_view name);

  // Calls visitor(std::type_identity<msg::X>{}) for the variant at `index` (below
  // kVariantCount) and returns its result: lets a reader build the variant that "t" named.
  template <class Visitor>
  static decltype(auto) visit_variant_type(std::size_t index, Visitor&& visitor);

  bool operator==(const Message&) const = default;

 private:
  Variant value_;
};

template <class Visitor>
decltype(auto) Message::visit_variant_type(std::size_t index, Visitor&& visitor) {
  using Result = std::invoke_result_t<Visitor, std::type_identity<VariantAt<0>>>;
  using Entry = Result (*)(Visitor&);
  static constexpr auto kTable = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Entry, kVariantCount>{
        +[](Visitor& v) -> Result { return v(std::type_identity<VariantAt<I>>{}); }...};
  }
  (std::make_index_sequence<kVariantCount>{});
  return kTable.at(index)(visitor);
}

// "ScreenAck {\"t\":\"ScreenAck\",\"seq\":7,\"accepted\":true}": the JSON, for test failures and logs.
std::ostream& operator<<(std::ostream& out, const Message& message);

}  // namespace brindlepot::core
