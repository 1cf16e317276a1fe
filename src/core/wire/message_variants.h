/*
 * Defines the plain structs that Message can hold, each describing itself to the generic code
 * through static members. The writer and the reader know no message by name: they take the tag
 * from kWireName and the fields from fields(), so a member left out of that list is neither sent
 * nor filled in. The structs accept whatever they are given; their limits live in the check
 * overloads behind Message::validate. A new message needs the three constants, fields(), equality
 * and a place in the variant list of Message.
 */
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/settings/dictation_quality.h"
#include "core/input/key_code.h"
#include "core/input/keyboard_action.h"
#include "core/input/keyboard_profile.h"
#include "core/wire/message_values.h"
#include "core/input/modifier_set.h"
#include "core/input/mouse_button.h"
#include "core/settings/screen_arrangement.h"
#include "core/wire/wire_fields.h"

// The 37 messages of the reliable channel, one struct each, in their fixed order (the order is
// the index of the variant in `Message`). Each carries its wire name (the value of "t"), its kind
// name for logs, whether it may only be sent inside an established session, its fields, and the
// catalogue of those fields in declared order (`fields()`, see core/wire_fields.h).
//
// They live in their own namespace because two of them share their names with the value types
// they carry: msg::MouseButton carries a core::MouseButton, msg::KeyboardAction a
// core::KeyboardAction.
namespace brindlepot::core::msg {

// Session: identity and protocol version, pairing, real-time set-up, liveness, orderly end. The
// link builds and consumes these itself.
struct Hello {
  // The reader compares this byte for byte, so "hello" is not accepted for "Hello", and renaming
  // it makes a peer that knows only the old name refuse the message.
  static constexpr std::string_view kWireName = "Hello";
  static constexpr std::string_view kKindName = "hello";
  // Read through Message::needs_session. A greeting has to pass before any session exists, so true
  // here would keep the link from ever starting one.
  static constexpr bool kNeedsSession = false;

  // Neither version has a limit in validate, and the two are not compared there; whoever handles
  // the greeting has to judge them.
  std::uint16_t protocol_version = 0;
  std::uint16_t min_protocol_version = 0;
  std::string device_id{};
  std::string device_name{};
  Platform platform = Platform::Windows;
  std::string app_version{};

  // The order is part of the format. An object names its fields, but in the array form the value
  // after "Hello" is protocol_version and the next one min_protocol_version, purely by position,
  // so a new field in the middle shifts all that follow.
  static constexpr auto fields() {
    return std::tuple{wire_field("protocol_version", &Hello::protocol_version),
                      wire_field("min_protocol_version", &Hello::min_protocol_version),
                      wire_field("device_id", &Hello::device_id),
                      wire_field("device_name", &Hello::device_name),
                      wire_field("platform", &Hello::platform),
                      wire_field("app_version", &Hello::app_version)};
  }
  bool operator==(const Hello&) const = default;
};

// Differs from Hello in shape as well as in tag: there is no minimum version, so in the array form
// device_id is already the second field, and already_paired closes the list.
struct HelloAck {
  static constexpr std::string_view kWireName = "HelloAck";
  static constexpr std::string_view kKindName = "hello_ack";
  static constexpr bool kNeedsSession = false;

  std::uint16_t protocol_version = 0;
  std::string device_id{};
  std::string device_name{};
  Platform platform = Platform::Windows;
  std::string app_version{};
  // Starts as false, so an answer built without setting it does not claim a pairing.
  bool already_paired = false;

  static constexpr auto fields() {
    return std::tuple{wire_field("protocol_version", &HelloAck::protocol_version),
                      wire_field("device_id", &HelloAck::device_id),
                      wire_field("device_name", &HelloAck::device_name),
                      wire_field("platform", &HelloAck::platform),
                      wire_field("app_version", &HelloAck::app_version),
                      wire_field("already_paired", &HelloAck::already_paired)};
  }
  bool operator==(const HelloAck&) const = default;
};

// Carries plain numbers, for example
// {"t":"VersionRejected","peer_version":3,"supported_min":1,"supported_max":2}. validate does not
// check that supported_min is the smaller one, so the sender must fill them in the right order.
struct VersionRejected {
  static constexpr std::string_view kWireName = "VersionRejected";
  static constexpr std::string_view kKindName = "version_rejected";
  static constexpr bool kNeedsSession = false;

  std::uint16_t peer_version = 0;
  std::uint16_t supported_min = 0;
  std::uint16_t supported_max = 0;

  static constexpr auto fields() {
    return std::tuple{wire_field("peer_version", &VersionRejected::peer_version),
                      wire_field("supported_min", &VersionRejected::supported_min),
                      wire_field("supported_max", &VersionRejected::supported_max)};
  }
  bool operator==(const VersionRejected&) const = default;
};

// The name has no limit of its own and may be empty, so code that shows it must cope with a blank
// or very long text.
struct PairRequest {
  static constexpr std::string_view kWireName = "PairRequest";
  static constexpr std::string_view kKindName = "pair_request";
  static constexpr bool kNeedsSession = false;

  std::string device_name{};

  static constexpr auto fields() { return std::tuple{wire_field("device_name", &PairRequest::device_name)}; }
  bool operator==(const PairRequest&) const = default;
};

// Has the same single field as RealtimeReady; only the tag tells the two apart on the wire.
struct PairConfirm {
  static constexpr std::string_view kWireName = "PairConfirm";
  static constexpr std::string_view kKindName = "pair_confirm";
  static constexpr bool kNeedsSession = false;

  // A default-built confirmation refuses, so accepting takes a deliberate true.
  bool accepted = false;

  static constexpr auto fields() { return std::tuple{wire_field("accepted", &PairConfirm::accepted)}; }
  bool operator==(const PairConfirm&) const = default;
};

struct PairResult {
  static constexpr std::string_view kWireName = "PairResult";
  static constexpr std::string_view kKindName = "pair_result";
  static constexpr bool kNeedsSession = false;

  bool paired = false;
  // No reason and an empty reason are different values and compare unequal. Nothing ties the
  // reason to paired: validate passes a failure without one and a success with one.
  std::optional<std::string> reason{};

  static constexpr auto fields() {
    return std::tuple{wire_field("paired", &PairResult::paired), wire_field("reason", &PairResult::reason)};
  }
  bool operator==(const PairResult&) const = default;
};

// A default-built offer fails validate, since port 0, an empty certificate and an empty token are
// each refused. All three fields have to be filled before it is sent.
struct RealtimeOffer {
  static constexpr std::string_view kWireName = "RealtimeOffer";
  static constexpr std::string_view kKindName = "realtime_offer";
  static constexpr bool kNeedsSession = true;

  // The type already caps the port at 65535, so validate only has to rule out 0.
  std::uint16_t udp_port = 0;
  std::vector<std::uint8_t> certificate_der{};
  // Must hold exactly kAuthTokenBytes, 32, unlike the certificate, which may have any length from
  // 1 to 8192.
  std::vector<std::uint8_t> auth_token{};

  static constexpr auto fields() {
    return std::tuple{wire_field("udp_port", &RealtimeOffer::udp_port),
                      wire_field("certificate_der", &RealtimeOffer::certificate_der),
                      wire_field("auth_token", &RealtimeOffer::auth_token)};
  }
  bool operator==(const RealtimeOffer&) const = default;
};

// Unlike PairConfirm, which has the same field, this one belongs to an established session.
struct RealtimeReady {
  static constexpr std::string_view kWireName = "RealtimeReady";
  static constexpr std::string_view kKindName = "realtime_ready";
  static constexpr bool kNeedsSession = true;

  bool accepted = false;

  static constexpr auto fields() { return std::tuple{wire_field("accepted", &RealtimeReady::accepted)}; }
  bool operator==(const RealtimeReady&) const = default;
};

// The message is its tag and nothing else, {"t":"RealtimeUnavailable"}. The empty tuple is still
// needed because the codec asks every variant for fields().
struct RealtimeUnavailable {
  static constexpr std::string_view kWireName = "RealtimeUnavailable";
  static constexpr std::string_view kKindName = "realtime_unavailable";
  static constexpr bool kNeedsSession = true;

  static constexpr auto fields() { return std::tuple<>{}; }
  bool operator==(const RealtimeUnavailable&) const = default;
};

// Passes without a session, so liveness can be tested during the handshake too.
struct Heartbeat {
  static constexpr std::string_view kWireName = "Heartbeat";
  static constexpr std::string_view kKindName = "heartbeat";
  static constexpr bool kNeedsSession = false;

  std::uint64_t seq = 0;
  std::uint64_t sent_unix_us = 0;

  static constexpr auto fields() {
    return std::tuple{wire_field("seq", &Heartbeat::seq), wire_field("sent_unix_us", &Heartbeat::sent_unix_us)};
  }
  bool operator==(const Heartbeat&) const = default;
};

// The first two fields match those of Heartbeat in name, type and order; the other two exist only
// here. validate does not check that the times rise, so code that subtracts these unsigned values
// must allow for a smaller one: 5 minus 7 wraps to a huge number.
struct HeartbeatAck {
  static constexpr std::string_view kWireName = "HeartbeatAck";
  static constexpr std::string_view kKindName = "heartbeat_ack";
  static constexpr bool kNeedsSession = false;

  std::uint64_t seq = 0;
  std::uint64_t sent_unix_us = 0;
  std::uint64_t received_unix_us = 0;
  std::uint64_t ack_sent_unix_us = 0;

  static constexpr auto fields() {
    return std::tuple{wire_field("seq", &HeartbeatAck::seq), wire_field("sent_unix_us", &HeartbeatAck::sent_unix_us),
                      wire_field("received_unix_us", &HeartbeatAck::received_unix_us),
                      wire_field("ack_sent_unix_us", &HeartbeatAck::ack_sent_unix_us)};
  }
  bool operator==(const HeartbeatAck&) const = default;
};

// Needs no session, so a link can also be ended in an orderly way while it is still shaking hands
// or pairing.
struct Disconnect {
  static constexpr std::string_view kWireName = "Disconnect";
  static constexpr std::string_view kKindName = "disconnect";
  static constexpr bool kNeedsSession = false;

  // Free text without a limit of its own; an empty one is valid.
  std::string reason{};

  static constexpr auto fields() { return std::tuple{wire_field("reason", &Disconnect::reason)}; }
  bool operator==(const Disconnect&) const = default;
};

// Pair-wide state, exchanged by the runtimes when a session starts.
struct InputSourceState {
  static constexpr std::string_view kWireName = "InputSourceState";
  static constexpr std::string_view kKindName = "input_source_state";
  // False although the state belongs to the start of a session, so the link may send it before the
  // session counts as established.
  static constexpr bool kNeedsSession = false;

  std::string controller_device_id{};
  // The same revision and author pair appears in LayoutState and SharedSettings. The struct only
  // stores them: its equality compares all fields and says nothing about which of two states is
  // newer.
  std::uint64_t revision = 0;
  std::string author_device_id{};

  static constexpr auto fields() {
    return std::tuple{wire_field("controller_device_id", &InputSourceState::controller_device_id),
                      wire_field("revision", &InputSourceState::revision),
                      wire_field("author_device_id", &InputSourceState::author_device_id)};
  }
  bool operator==(const InputSourceState&) const = default;
};

// Shaped like InputSourceState, with the arrangement in place of the controller's id. It too may
// be sent before the session is established.
struct LayoutState {
  static constexpr std::string_view kWireName = "LayoutState";
  static constexpr std::string_view kKindName = "layout_state";
  static constexpr bool kNeedsSession = false;

  // A default-built state names a real arrangement, not an "unset" one, so a forgotten assignment
  // goes unnoticed.
  ScreenArrangement layout = ScreenArrangement::MacLeft;
  std::uint64_t revision = 0;
  std::string author_device_id{};

  static constexpr auto fields() {
    return std::tuple{wire_field("layout", &LayoutState::layout), wire_field("revision", &LayoutState::revision),
                      wire_field("author_device_id", &LayoutState::author_device_id)};
  }
  bool operator==(const LayoutState&) const = default;
};

// The pointer handoff and the input that the computer which gave the pointer away forwards.
struct EnterScreen {
  static constexpr std::string_view kWireName = "EnterScreen";
  static constexpr std::string_view kKindName = "enter_screen";
  static constexpr bool kNeedsSession = true;

  std::uint64_t seq = 0;
  // A nested record, so it has its own braces on the wire:
  // {"t":"EnterScreen","seq":7,"entry":{"edge":"left","y_ratio":0.5}}. validate reaches into it to
  // test y_ratio.
  EntryPoint entry{};

  static constexpr auto fields() {
    return std::tuple{wire_field("seq", &EnterScreen::seq), wire_field("entry", &EnterScreen::entry)};
  }
  bool operator==(const EnterScreen&) const = default;
};

// Holds the edge and the height directly, where EnterScreen nests them in an EntryPoint:
// {"t":"LeaveScreen","seq":8,"edge":"right","y_ratio":0.25}. The two forms are not interchangeable
// for the reader.
struct LeaveScreen {
  static constexpr std::string_view kWireName = "LeaveScreen";
  static constexpr std::string_view kKindName = "leave_screen";
  static constexpr bool kNeedsSession = true;

  std::uint64_t seq = 0;
  // The edge being left, not the one entered: a pointer leaving through Right comes in through
  // opposite(Right), which is Left.
  ScreenEdge edge = ScreenEdge::Left;
  double y_ratio = 0.0;

  static constexpr auto fields() {
    return std::tuple{wire_field("seq", &LeaveScreen::seq), wire_field("edge", &LeaveScreen::edge),
                      wire_field("y_ratio", &LeaveScreen::y_ratio)};
  }
  bool operator==(const LeaveScreen&) const = default;
};

// Unlike EnterScreen and LeaveScreen it needs no session, so the answer to a crossing can still go
// out when the session is not established.
struct ScreenAck {
  static constexpr std::string_view kWireName = "ScreenAck";
  static constexpr std::string_view kKindName = "screen_ack";
  static constexpr bool kNeedsSession = false;

  std::uint64_t seq = 0;
  // Starts as false, so an answer built with only its seq is a refusal.
  bool accepted = false;

  static constexpr auto fields() {
    return std::tuple{wire_field("seq", &ScreenAck::seq), wire_field("accepted", &ScreenAck::accepted)};
  }
  bool operator==(const ScreenAck&) const = default;
};

// One motion sample with two counters, one for the handoff and one for the sample itself. They are
// separate numbers and validate relates neither to the other.
struct MouseMotion {
  static constexpr std::string_view kWireName = "MouseMotion";
  static constexpr std::string_view kKindName = "mouse_motion";
  static constexpr bool kNeedsSession = true;

  std::uint64_t handoff_sequence = 0;
  std::uint64_t sequence = 0;
  std::uint64_t captured_at_us = 0;
  std::uint64_t sent_at_us = 0;
  // Both deltas are checked for being finite, but not for size. A sample of 0 and 0 is valid.
  double target_dx = 0.0;
  double target_dy = 0.0;

  static constexpr auto fields() {
    return std::tuple{wire_field("handoff_sequence", &MouseMotion::handoff_sequence),
                      wire_field("sequence", &MouseMotion::sequence),
                      wire_field("captured_at_us", &MouseMotion::captured_at_us),
                      wire_field("sent_at_us", &MouseMotion::sent_at_us),
                      wire_field("target_dx", &MouseMotion::target_dx),
                      wire_field("target_dy", &MouseMotion::target_dy)};
  }
  // Compares the doubles with ==, so 0.0 equals -0.0, and a sample holding a NaN is unequal even
  // to its own copy.
  bool operator==(const MouseMotion&) const = default;
};

// As a Message prints: the real-time path carries motion samples outside one.
std::ostream& operator<<(std::ostream& out, const MouseMotion& motion);

// Carries deltas like a motion sample, so a button change can bring movement with it, and validate
// applies the same finite test to them.
struct MouseButton {
  static constexpr std::string_view kWireName = "MouseButton";
  static constexpr std::string_view kKindName = "mouse_button";
  static constexpr bool kNeedsSession = true;

  // The core:: is required: inside this struct the bare name means the struct itself, which cannot
  // contain a member of its own type.
  core::MouseButton button = core::MouseButton::Left;
  bool pressed = false;
  std::uint64_t handoff_sequence = 0;
  // Called sequence in MouseMotion; here the longer name is also the JSON key, so the two messages
  // cannot share a reader by key.
  std::uint64_t motion_sequence = 0;
  std::uint64_t captured_at_us = 0;
  double target_dx = 0.0;
  double target_dy = 0.0;

  static constexpr auto fields() {
    return std::tuple{wire_field("button", &MouseButton::button),
                      wire_field("pressed", &MouseButton::pressed),
                      wire_field("handoff_sequence", &MouseButton::handoff_sequence),
                      wire_field("motion_sequence", &MouseButton::motion_sequence),
                      wire_field("captured_at_us", &MouseButton::captured_at_us),
                      wire_field("target_dx", &MouseButton::target_dx),
                      wire_field("target_dy", &MouseButton::target_dy)};
  }
  bool operator==(const MouseButton&) const = default;
};

// Has no handoff_sequence, unlike motion, buttons and keyboard actions, so the message alone does
// not tell which handoff it belongs to.
struct Scroll {
  static constexpr std::string_view kWireName = "Scroll";
  static constexpr std::string_view kKindName = "scroll";
  static constexpr bool kNeedsSession = true;

  double dx = 0.0;
  double dy = 0.0;

  static constexpr auto fields() { return std::tuple{wire_field("dx", &Scroll::dx), wire_field("dy", &Scroll::dy)}; }
  bool operator==(const Scroll&) const = default;
};

// Names an action rather than a key and has no pressed flag, so nothing in it marks a release, in
// contrast to Key.
struct KeyboardAction {
  static constexpr std::string_view kWireName = "KeyboardAction";
  static constexpr std::string_view kKindName = "keyboard_action";
  static constexpr bool kNeedsSession = true;

  // Qualified for the same reason as in MouseButton: the bare name would be this struct.
  core::KeyboardAction action = core::KeyboardAction::VolumeUp;
  std::uint64_t handoff_sequence = 0;

  static constexpr auto fields() {
    return std::tuple{wire_field("action", &KeyboardAction::action),
                      wire_field("handoff_sequence", &KeyboardAction::handoff_sequence)};
  }
  bool operator==(const KeyboardAction&) const = default;
};

// Has no limits in validate, so KeyCode::Unknown and a repeat with pressed false both pass. The
// code that injects keys decides what to do with them.
struct Key {
  static constexpr std::string_view kWireName = "Key";
  static constexpr std::string_view kKindName = "key";
  static constexpr bool kNeedsSession = true;

  KeyCode key = KeyCode::Unknown;
  bool pressed = false;
  ModifierSet modifiers = 0;
  bool repeat = false;

  static constexpr auto fields() {
    return std::tuple{wire_field("key", &Key::key), wire_field("pressed", &Key::pressed),
                      wire_field("modifiers", &Key::modifiers), wire_field("repeat", &Key::repeat)};
  }
  bool operator==(const Key&) const = default;
};

// Must stay free of the session requirement: with true here the link could not send it outside a
// session, and keys or buttons held on the peer could not be released that way.
struct ReleaseAllInputs {
  static constexpr std::string_view kWireName = "ReleaseAllInputs";
  static constexpr std::string_view kKindName = "release_all_inputs";
  static constexpr bool kNeedsSession = false;

  static constexpr auto fields() { return std::tuple<>{}; }
  bool operator==(const ReleaseAllInputs&) const = default;
};

// One clipboard change: the offer, then the text.
struct ClipboardOffer {
  static constexpr std::string_view kWireName = "ClipboardOffer";
  static constexpr std::string_view kKindName = "clipboard_offer";
  static constexpr bool kNeedsSession = true;

  // Repeated in ClipboardText together with origin and sha256, which lets a receiver match a text
  // to the offer before it.
  std::uint64_t change_id = 0;
  std::string origin{};
  ClipboardKind kind = ClipboardKind::TextPlain;
  // Plain text to this layer: validate tests neither its length nor its characters, and computes
  // no hash.
  std::string sha256{};
  // The announced size in bytes, at most 1048576. It is checked on its own and never compared with
  // the text that follows, so a receiver cannot take the two as equal on the strength of validate.
  std::uint64_t len = 0;

  static constexpr auto fields() {
    return std::tuple{wire_field("change_id", &ClipboardOffer::change_id),
                      wire_field("origin", &ClipboardOffer::origin), wire_field("kind", &ClipboardOffer::kind),
                      wire_field("sha256", &ClipboardOffer::sha256), wire_field("len", &ClipboardOffer::len, "usize")};
  }
  bool operator==(const ClipboardOffer&) const = default;
};

// Repeats the identifying fields of the offer but not kind or len; the length is that of text
// itself.
struct ClipboardText {
  static constexpr std::string_view kWireName = "ClipboardText";
  static constexpr std::string_view kKindName = "clipboard_text";
  static constexpr bool kNeedsSession = true;

  std::uint64_t change_id = 0;
  std::string origin{};
  std::string sha256{};
  // Measured in UTF-8 bytes, not characters. 524288 letters of two bytes each make 1048576 and
  // just pass; one more byte fails with ClipboardTooLarge.
  std::string text{};

  static constexpr auto fields() {
    return std::tuple{wire_field("change_id", &ClipboardText::change_id), wire_field("origin", &ClipboardText::origin),
                      wire_field("sha256", &ClipboardText::sha256), wire_field("text", &ClipboardText::text)};
  }
  bool operator==(const ClipboardText&) const = default;
};

// Shared settings and the two keyboard-shortcut profiles.
struct SharedSettings {
  static constexpr std::string_view kWireName = "SharedSettings";
  static constexpr std::string_view kKindName = "shared_settings";
  static constexpr bool kNeedsSession = true;

  std::uint64_t revision = 0;
  // May be empty but not longer than 128 bytes. A longer one is reported as InvalidDictation,
  // although the field has nothing to do with dictation.
  std::string author_device_id{};
  bool clipboard_enabled = false;
  // Absent means that no microphone is shared and is valid. A present one with an empty name makes
  // validate refuse the whole message, so clear the optional rather than the name.
  std::optional<SharedMicrophone> microphone{};
  DictationQuality dictation_model = DictationQuality::Balanced;

  static constexpr auto fields() {
    return std::tuple{wire_field("revision", &SharedSettings::revision),
                      wire_field("author_device_id", &SharedSettings::author_device_id),
                      wire_field("clipboard_enabled", &SharedSettings::clipboard_enabled),
                      wire_field("microphone", &SharedSettings::microphone),
                      wire_field("dictation_model", &SharedSettings::dictation_model)};
  }
  bool operator==(const SharedSettings&) const = default;
};

// Has the same field as KeyboardProfileUpdate, so the tag alone says whether a profile is being
// reported or changed.
struct KeyboardProfileState {
  static constexpr std::string_view kWireName = "KeyboardProfileState";
  static constexpr std::string_view kKindName = "keyboard_profile_state";
  static constexpr bool kNeedsSession = true;

  // Its own validate decides; any failure there becomes InvalidKeyboardProfile and the detail is
  // dropped.
  KeyboardProfile profile{};

  static constexpr auto fields() { return std::tuple{wire_field("profile", &KeyboardProfileState::profile)}; }
  bool operator==(const KeyboardProfileState&) const = default;
};

// Checked by an overload separate from that of KeyboardProfileState. A rule added to one does not
// reach the other.
struct KeyboardProfileUpdate {
  static constexpr std::string_view kWireName = "KeyboardProfileUpdate";
  static constexpr std::string_view kKindName = "keyboard_profile_update";
  static constexpr bool kNeedsSession = true;

  KeyboardProfile profile{};

  static constexpr auto fields() { return std::tuple{wire_field("profile", &KeyboardProfileUpdate::profile)}; }
  bool operator==(const KeyboardProfileUpdate&) const = default;
};

// Dictation with the other computer's microphone and models.
struct DictationInventory {
  static constexpr std::string_view kWireName = "DictationInventory";
  static constexpr std::string_view kKindName = "dictation_inventory";
  static constexpr bool kNeedsSession = true;

  // At most 32 names of 1 to 200 bytes each; one empty name fails the whole inventory. An empty
  // list is valid.
  std::vector<std::string> microphones{};
  // At most 4 entries. As a list of pairs it keeps its order and may name a model twice, which
  // validate does not refuse; two inventories with the same entries in another order are unequal.
  std::vector<ModelStateEntry> models{};

  static constexpr auto fields() {
    return std::tuple{wire_field("microphones", &DictationInventory::microphones),
                      wire_field("models", &DictationInventory::models)};
  }
  bool operator==(const DictationInventory&) const = default;
};

// Names only a model and has no session number, so it is not bound to a particular dictation run.
struct DictationPrepare {
  static constexpr std::string_view kWireName = "DictationPrepare";
  static constexpr std::string_view kKindName = "dictation_prepare";
  static constexpr bool kNeedsSession = true;

  DictationQuality model = DictationQuality::Balanced;

  static constexpr auto fields() { return std::tuple{wire_field("model", &DictationPrepare::model)}; }
  bool operator==(const DictationPrepare&) const = default;
};

struct DictationStart {
  static constexpr std::string_view kWireName = "DictationStart";
  static constexpr std::string_view kKindName = "dictation_start";
  static constexpr bool kNeedsSession = true;

  // The number that the stop, level, status, text and preview messages also carry, so that they
  // can be matched to this run. It is data, apart from the link session that kNeedsSession speaks
  // of.
  std::uint64_t session = 0;
  // Empty by default, which validate refuses, so a start has to name a microphone of 1 to 200
  // bytes.
  std::string microphone{};
  DictationQuality model = DictationQuality::Balanced;
  bool text_to_sender = false;

  static constexpr auto fields() {
    return std::tuple{
        wire_field("session", &DictationStart::session), wire_field("microphone", &DictationStart::microphone),
        wire_field("model", &DictationStart::model), wire_field("text_to_sender", &DictationStart::text_to_sender)};
  }
  bool operator==(const DictationStart&) const = default;
};

// Always valid, whatever the number: whether such a run exists is for the receiver to find out.
struct DictationStop {
  static constexpr std::string_view kWireName = "DictationStop";
  static constexpr std::string_view kKindName = "dictation_stop";
  static constexpr bool kNeedsSession = true;

  std::uint64_t session = 0;
  // False by default, so a stop built from the session number alone is not a cancel.
  bool cancel = false;

  static constexpr auto fields() {
    return std::tuple{wire_field("session", &DictationStop::session), wire_field("cancel", &DictationStop::cancel)};
  }
  bool operator==(const DictationStop&) const = default;
};

struct DictationLevel {
  static constexpr std::string_view kWireName = "DictationLevel";
  static constexpr std::string_view kKindName = "dictation_level";
  static constexpr bool kNeedsSession = true;

  std::uint64_t session = 0;
  // The type could hold 255, but validate stops at kMaxPercent: 100 passes and 101 fails.
  std::uint8_t level = 0;

  static constexpr auto fields() {
    return std::tuple{wire_field("session", &DictationLevel::session), wire_field("level", &DictationLevel::level)};
  }
  bool operator==(const DictationLevel&) const = default;
};

struct DictationStatus {
  static constexpr std::string_view kWireName = "DictationStatus";
  static constexpr std::string_view kKindName = "dictation_status";
  static constexpr bool kNeedsSession = true;

  std::uint64_t session = 0;
  // Starts as Listening, the first alternative of the phase, so a reordering there would change
  // this default. With data it nests:
  // {"t":"DictationStatus","session":3,"phase":{"Failed":{"reason":"busy"}}}. The reason may have
  // up to 300 bytes.
  DictationPhase phase{};

  static constexpr auto fields() {
    return std::tuple{wire_field("session", &DictationStatus::session), wire_field("phase", &DictationStatus::phase)};
  }
  bool operator==(const DictationStatus&) const = default;
};

struct DictationText {
  static constexpr std::string_view kWireName = "DictationText";
  static constexpr std::string_view kKindName = "dictation_text";
  static constexpr bool kNeedsSession = true;

  std::uint64_t session = 0;
  // Up to 16384 bytes, and an empty text is valid. This is far below the clipboard limit, so a
  // text that fits there may be refused here.
  std::string text{};

  static constexpr auto fields() {
    return std::tuple{wire_field("session", &DictationText::session), wire_field("text", &DictationText::text)};
  }
  bool operator==(const DictationText&) const = default;
};

// The same fields and the same limit as DictationText under another tag, so a receiver must go by
// the variant type to tell a preview from the text.
struct DictationPreview {
  static constexpr std::string_view kWireName = "DictationPreview";
  static constexpr std::string_view kKindName = "dictation_preview";
  static constexpr bool kNeedsSession = true;

  std::uint64_t session = 0;
  std::string text{};

  static constexpr auto fields() {
    return std::tuple{wire_field("session", &DictationPreview::session), wire_field("text", &DictationPreview::text)};
  }
  bool operator==(const DictationPreview&) const = default;
};

// A coded notice: liveness, activity, safety pause and resume, emergency release.
struct Status {
  static constexpr std::string_view kWireName = "Status";
  static constexpr std::string_view kKindName = "status";
  // Notices also pass outside a session, so they can be sent when it is paused or not yet up.
  static constexpr bool kNeedsSession = false;

  StatusLevel level = StatusLevel::Info;
  // Free text to this layer: an unknown or empty code passes validate, so a receiver needs a
  // branch for codes it does not know.
  std::string code{};
  std::string message{};

  // As the last entry of the variant list, Status has index 36. Only names travel in the JSON, so
  // moving a message changes its index within the program but not its wire form.
  static constexpr auto fields() {
    return std::tuple{wire_field("level", &Status::level), wire_field("code", &Status::code),
                      wire_field("message", &Status::message)};
  }
  bool operator==(const Status&) const = default;
};
}  // namespace brindlepot::core::msg
