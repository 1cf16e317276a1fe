#pragma once

#include <array>
#include <cstddef>
#include <expected>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "core/base/core_error.h"
#include "core/base/tagged_variant.h"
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
class Message
    : public TaggedVariant<msg::Hello, msg::HelloAck, msg::VersionRejected, msg::PairRequest, msg::PairConfirm,
                           msg::PairResult, msg::RealtimeOffer, msg::RealtimeReady, msg::RealtimeUnavailable,
                           msg::Heartbeat, msg::HeartbeatAck, msg::Disconnect, msg::InputSourceState, msg::LayoutState,
                           msg::EnterScreen, msg::LeaveScreen, msg::ScreenAck, msg::MouseMotion, msg::MouseButton,
                           msg::Scroll, msg::KeyboardAction, msg::Key, msg::ReleaseAllInputs, msg::ClipboardOffer,
                           msg::ClipboardText, msg::SharedSettings, msg::KeyboardProfileState,
                           msg::KeyboardProfileUpdate, msg::DictationInventory, msg::DictationPrepare,
                           msg::DictationStart, msg::DictationStop, msg::DictationLevel, msg::DictationStatus,
                           msg::DictationText, msg::DictationPreview, msg::Status> {
 public:
  using TaggedVariant::TaggedVariant;

  static constexpr std::size_t kVariantCount = std::variant_size_v<Data>;

  template <std::size_t I>
  using VariantAt = std::variant_alternative_t<I, Data>;

  // The wire names in declared order: the values "t" may take, and the list that a reader's
  // "unknown variant" text spells out.
  static constexpr std::array<std::string_view, kVariantCount> kWireNames =
      []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, kVariantCount>{VariantAt<I>::kWireName...};
  }
  (std::make_index_sequence<kVariantCount>{});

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

  // The variant index of a wire name (exact bytes, case matters); none for anything else, the
  // kind names included.
  static std::optional<std::size_t> index_of_wire_name(std::string_view name);

  // Calls visitor(std::type_identity<msg::X>{}) for the variant at `index` (below
  // kVariantCount) and returns its result: lets a reader build the variant that "t" named.
  template <class Visitor>
  static decltype(auto) visit_variant_type(std::size_t index, Visitor&& visitor);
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
