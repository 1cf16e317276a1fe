/*
 * Pins the exact JSON text that messages are written as, along with name lookup, the session gate
 * and the field descriptors. The table from `json_cases` pairs a message with its snake_case name
 * and full text, and one loop compares them and then checks that no variant was left out. Smaller
 * tests cover one property each, such as null for non-finite floats. The gate test builds its
 * messages by index through `visit_variant_type`, so it walks the variant list itself instead of
 * the table. The descriptor test plays the part of a reader and fills a struct field through its
 * descriptor.
 */
#include "core/wire/message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace brindlepot::core {
namespace {

// Must stay equal to the digest spelled out in the expected JSON of both clipboard rows, because
// those literals repeat it and do not use this constant. It is a view, so the rows wrap it in
// `std::string` before handing it to a message.
constexpr std::string_view kSha = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// Only `enabled` and two actions are set here. The triggers come from a default-constructed
// profile, whose twelve slots run from F1 to F12, so index 0 shows up in the expected JSON as F1
// and index 4 as F5, while the other ten slots keep a null action.
KeyboardProfile profile_with_two_actions() {
  KeyboardProfile profile;
  profile.enabled = true;
  profile.slots[0].action = KeyboardAction::VolumeUp;
  profile.slots[4].action = KeyboardAction::Dictate;
  return profile;
}

// Gives a different value at each position up to 256 bytes, after which the cast wraps back to 0.
// The offer row asks for 32 and so expects the numbers 0 to 31 in order, which would expose a
// reordered or dropped byte.
std::vector<std::uint8_t> counting_bytes(std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  return bytes;
}

// The message owns its data, while `kind` and `json` are views and must refer to storage that
// outlives the table. The rows use string literals for both, so they may be returned by value.
struct JsonCase {
  Message message;
  std::string_view kind;
  std::string_view json;
};

// One row per variant, in declared order; PairResult and SharedSettings also show their absent
// optional field, which keeps its key with null.
std::vector<JsonCase> json_cases() {
  return {
      {msg::Hello{10, 10, "0123456789abcdef", "Studio PC", Platform::Windows, "0.1.49"}, "hello",
       R"({"t":"Hello","protocol_version":10,"min_protocol_version":10,"device_id":"0123456789abcdef",)"
       R"("device_name":"Studio PC","platform":"windows","app_version":"0.1.49"})"},
      {msg::HelloAck{10, "fedcba9876543210", "Mac \"mini\"", Platform::Macos, "0.1.49", true}, "hello_ack",
       R"({"t":"HelloAck","protocol_version":10,"device_id":"fedcba9876543210","device_name":"Mac \"mini\"",)"
       R"("platform":"macos","app_version":"0.1.49","already_paired":true})"},
      {msg::VersionRejected{9, 10, 65535}, "version_rejected",
       R"({"t":"VersionRejected","peer_version":9,"supported_min":10,"supported_max":65535})"},
      {msg::PairRequest{"Caf\xc3\xa9"}, "pair_request", "{\"t\":\"PairRequest\",\"device_name\":\"Caf\xc3\xa9\"}"},
      {msg::PairConfirm{false}, "pair_confirm", R"({"t":"PairConfirm","accepted":false})"},
      {msg::PairResult{true, std::nullopt}, "pair_result", R"({"t":"PairResult","paired":true,"reason":null})"},
      {msg::PairResult{false, "declined"}, "pair_result", R"({"t":"PairResult","paired":false,"reason":"declined"})"},
      {msg::RealtimeOffer{47923, {48, 130, 1}, counting_bytes(32)}, "realtime_offer",
       R"({"t":"RealtimeOffer","udp_port":47923,"certificate_der":[48,130,1],"auth_token":)"
       R"([0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31]})"},
      {msg::RealtimeReady{true}, "realtime_ready", R"({"t":"RealtimeReady","accepted":true})"},
      {msg::RealtimeUnavailable{}, "realtime_unavailable", R"({"t":"RealtimeUnavailable"})"},
      {msg::Heartbeat{1, 1700000000000000}, "heartbeat",
       R"({"t":"Heartbeat","seq":1,"sent_unix_us":1700000000000000})"},
      {msg::HeartbeatAck{18446744073709551615u, 0, 1, 2}, "heartbeat_ack",
       R"({"t":"HeartbeatAck","seq":18446744073709551615,"sent_unix_us":0,"received_unix_us":1,"ack_sent_unix_us":2})"},
      {msg::Disconnect{"shutting down"}, "disconnect", R"({"t":"Disconnect","reason":"shutting down"})"},
      {msg::InputSourceState{"0123456789abcdef", 3, "fedcba9876543210"}, "input_source_state",
       R"({"t":"InputSourceState","controller_device_id":"0123456789abcdef","revision":3,)"
       R"("author_device_id":"fedcba9876543210"})"},
      {msg::LayoutState{ScreenArrangement::WindowsLeft, 0, ""}, "layout_state",
       R"({"t":"LayoutState","layout":"windows-left","revision":0,"author_device_id":""})"},
      {msg::EnterScreen{5, {ScreenEdge::Right, 0.25}}, "enter_screen",
       R"({"t":"EnterScreen","seq":5,"entry":{"edge":"right","y_ratio":0.25}})"},
      {msg::LeaveScreen{5, ScreenEdge::Left, 1.0}, "leave_screen",
       R"({"t":"LeaveScreen","seq":5,"edge":"left","y_ratio":1.0})"},
      {msg::ScreenAck{7, true}, "screen_ack", R"({"t":"ScreenAck","seq":7,"accepted":true})"},
      {msg::MouseMotion{3, 42, 1700000000000123, 0, 12.5, -0.75}, "mouse_motion",
       R"({"t":"MouseMotion","handoff_sequence":3,"sequence":42,"captured_at_us":1700000000000123,)"
       R"("sent_at_us":0,"target_dx":12.5,"target_dy":-0.75})"},
      {msg::MouseButton{MouseButton::Forward, true, 3, 42, 1700000000000200, -0.0, 1e16}, "mouse_button",
       R"({"t":"MouseButton","button":"forward","pressed":true,"handoff_sequence":3,"motion_sequence":42,)"
       R"("captured_at_us":1700000000000200,"target_dx":-0.0,"target_dy":1e16})"},
      {msg::Scroll{0.0, -1.5}, "scroll", R"({"t":"Scroll","dx":0.0,"dy":-1.5})"},
      {msg::KeyboardAction{KeyboardAction::ScreenshotArea, 3}, "keyboard_action",
       R"({"t":"KeyboardAction","action":"ScreenshotArea","handoff_sequence":3})"},
      {msg::Key{KeyCode::unknown(173), true, 6, false}, "key",
       R"({"t":"Key","key":{"Unknown":173},"pressed":true,"modifiers":6,"repeat":false})"},
      {msg::ReleaseAllInputs{}, "release_all_inputs", R"({"t":"ReleaseAllInputs"})"},
      {msg::ClipboardOffer{9, "0123456789abcdef", ClipboardKind::TextPlain, std::string(kSha), 0}, "clipboard_offer",
       R"({"t":"ClipboardOffer","change_id":9,"origin":"0123456789abcdef","kind":"text-plain",)"
       R"("sha256":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855","len":0})"},
      {msg::ClipboardText{9, "0123456789abcdef", std::string(kSha), "a\tb\n\x01\\/\"c\""}, "clipboard_text",
       R"({"t":"ClipboardText","change_id":9,"origin":"0123456789abcdef",)"
       R"("sha256":"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",)"
       R"("text":"a\tb\n\u0001\\/\"c\""})"},
      {msg::SharedSettings{4, "fedcba9876543210", true, SharedMicrophone{"0123456789abcdef", "USB Microphone"},
                           DictationQuality::Accurate},
       "shared_settings",
       R"({"t":"SharedSettings","revision":4,"author_device_id":"fedcba9876543210","clipboard_enabled":true,)"
       R"("microphone":{"owner_device_id":"0123456789abcdef","name":"USB Microphone"},"dictation_model":"Accurate"})"},
      {msg::SharedSettings{0, "", false, std::nullopt, DictationQuality::Balanced}, "shared_settings",
       R"({"t":"SharedSettings","revision":0,"author_device_id":"","clipboard_enabled":false,"microphone":null,)"
       R"("dictation_model":"Balanced"})"},
      {msg::KeyboardProfileState{profile_with_two_actions()}, "keyboard_profile_state",
       R"({"t":"KeyboardProfileState","profile":{"enabled":true,"slots":[{"trigger":"F1","action":"VolumeUp"},)"
       R"({"trigger":"F2","action":null},{"trigger":"F3","action":null},{"trigger":"F4","action":null},)"
       R"({"trigger":"F5","action":"Dictate"},{"trigger":"F6","action":null},{"trigger":"F7","action":null},)"
       R"({"trigger":"F8","action":null},{"trigger":"F9","action":null},{"trigger":"F10","action":null},)"
       R"({"trigger":"F11","action":null},{"trigger":"F12","action":null}]}})"},
      {msg::KeyboardProfileUpdate{KeyboardProfile{}}, "keyboard_profile_update",
       R"({"t":"KeyboardProfileUpdate","profile":{"enabled":false,"slots":[{"trigger":"F1","action":null},)"
       R"({"trigger":"F2","action":null},{"trigger":"F3","action":null},{"trigger":"F4","action":null},)"
       R"({"trigger":"F5","action":null},{"trigger":"F6","action":null},{"trigger":"F7","action":null},)"
       R"({"trigger":"F8","action":null},{"trigger":"F9","action":null},{"trigger":"F10","action":null},)"
       R"({"trigger":"F11","action":null},{"trigger":"F12","action":null}]}})"},
      {msg::DictationInventory{{"USB Microphone", "Headset"},
                               {{DictationQuality::Balanced, ModelState::ready()},
                                {DictationQuality::Accurate, ModelState::downloading(40)}}},
       "dictation_inventory",
       R"({"t":"DictationInventory","microphones":["USB Microphone","Headset"],)"
       R"("models":[["Balanced","Ready"],["Accurate",{"Downloading":{"percent":40}}]]})"},
      {msg::DictationPrepare{DictationQuality::Accurate}, "dictation_prepare",
       R"({"t":"DictationPrepare","model":"Accurate"})"},
      {msg::DictationStart{1700000000000001, "USB Microphone", DictationQuality::Balanced, true}, "dictation_start",
       R"({"t":"DictationStart","session":1700000000000001,"microphone":"USB Microphone","model":"Balanced",)"
       R"("text_to_sender":true})"},
      {msg::DictationStop{1700000000000001, true}, "dictation_stop",
       R"({"t":"DictationStop","session":1700000000000001,"cancel":true})"},
      {msg::DictationLevel{1700000000000001, 100}, "dictation_level",
       R"({"t":"DictationLevel","session":1700000000000001,"level":100})"},
      {msg::DictationStatus{1700000000000001, DictationPhase::failed("x")}, "dictation_status",
       R"({"t":"DictationStatus","session":1700000000000001,"phase":{"Failed":{"reason":"x"}}})"},
      {msg::DictationText{1700000000000001, "Hello world"}, "dictation_text",
       R"({"t":"DictationText","session":1700000000000001,"text":"Hello world"})"},
      {msg::DictationPreview{1700000000000001, ""}, "dictation_preview",
       R"({"t":"DictationPreview","session":1700000000000001,"text":""})"},
      {msg::Status{StatusLevel::Warning, "input_safety_pause_v1", "Sharing paused from the Windows tray."}, "status",
       R"({"t":"Status","level":"warning","code":"input_safety_pause_v1",)"
       R"("message":"Sharing paused from the Windows tray."})"},
  };
}

// A new variant needs a row in `json_cases`, or the count at the end fails. The comparison is on
// whole strings, so key order and the absence of spaces are part of what is fixed, not just the
// values.
TEST(MessageJson, EveryVariantIsWrittenExactly) {
  // Collects distinct indices, not rows. Two variants have two rows each, so the 39 rows yield 37
  // entries, and counting rows would let a duplicate hide a variant that has none.
  std::set<std::size_t> covered;
  for (const auto& c : json_cases()) {
    EXPECT_EQ(c.message.to_json(), c.json) << c.kind;
    EXPECT_EQ(c.message.kind_name(), c.kind);
    // Ties the name a message reports to the table entry at its own index, so the order of
    // `kWireNames` has to follow the order of the variants.
    EXPECT_EQ(c.message.wire_name(), Message::kWireNames[c.message.index()]);
    covered.insert(c.message.index());
  }
  EXPECT_EQ(covered.size(), Message::kVariantCount);
}

// Fixes the length as well as the text: 16 bytes up to the end of the tag value, 8 for the comma
// and `"seq":7`, 16 for the comma and `"accepted":true`, and the closing brace make 41. A sequence
// number of 10 would give 42.
TEST(MessageJson, ScreenAckIsTheFortyOneByteExample) {
  const std::string json = Message(msg::ScreenAck{7, true}).to_json();
  EXPECT_EQ(json, R"({"t":"ScreenAck","seq":7,"accepted":true})");
  EXPECT_EQ(json.size(), 41u);
}

// JSON has no spelling for NaN or infinity, so printing them as numbers would make the text
// unparsable. The reader in turn refuses null for a float field, which is why such a message must
// be stopped by validation before it is sent.
TEST(MessageJson, NonFiniteFloatsAreWrittenAsNull) {
  // validate() refuses these; the writer alone still produces well-formed JSON.
  EXPECT_EQ(Message(msg::Scroll{std::nan(""), 1.0}).to_json(), R"({"t":"Scroll","dx":null,"dy":1.0})");
  // Here the float lies inside the nested `entry` object, which shows that the replacement also
  // applies below the top level and to negative infinity.
  EXPECT_EQ(Message(msg::EnterScreen{1, {ScreenEdge::Left, -std::numeric_limits<double>::infinity()}}).to_json(),
            R"({"t":"EnterScreen","seq":1,"entry":{"edge":"left","y_ratio":null}})");
}

TEST(MessageNames, WireNamesAreMatchedExactly) {
  EXPECT_EQ(Message::kWireNames.front(), "Hello");
  EXPECT_EQ(Message::kWireNames.back(), "Status");
  // These positions depend on declaration order. Inserting a variant before `ScreenAck` shifts
  // both numbers, and adding one at the end changes the expected last name above.
  EXPECT_EQ(Message::index_of_wire_name("ScreenAck"), 16u);
  EXPECT_EQ(Message::index_of_wire_name("Status"), 36u);
  // This is the form `kind_name` returns for the same message. The lookup accepts wire names only,
  // so the two naming schemes cannot be mixed.
  EXPECT_EQ(Message::index_of_wire_name("screen_ack"), std::nullopt);
  EXPECT_EQ(Message::index_of_wire_name("screenack"), std::nullopt);
  // Nothing is trimmed either: one trailing space is enough to make the name unknown.
  EXPECT_EQ(Message::index_of_wire_name("ScreenAck "), std::nullopt);
  EXPECT_EQ(Message::index_of_wire_name(""), std::nullopt);
}

// The expected answer is written out by name for each variant, so a new one has to be put into one
// of the two sets on purpose before this test passes again.
TEST(MessageGate, ExactlyTheSessionKindsNeedAnEstablishedSession) {
  const std::set<std::string_view> needs_session = {"RealtimeOffer",         "RealtimeReady",
                                                    "RealtimeUnavailable",   "EnterScreen",
                                                    "LeaveScreen",           "MouseMotion",
                                                    "MouseButton",           "Scroll",
                                                    "KeyboardAction",        "Key",
                                                    "ClipboardOffer",        "ClipboardText",
                                                    "SharedSettings",        "KeyboardProfileState",
                                                    "KeyboardProfileUpdate", "DictationInventory",
                                                    "DictationPrepare",      "DictationStart",
                                                    "DictationStop",         "DictationLevel",
                                                    "DictationStatus",       "DictationText",
                                                    "DictationPreview"};
  const std::set<std::string_view> any_time = {
      "Hello",        "HelloAck",   "VersionRejected",  "PairRequest", "PairConfirm", "PairResult",       "Heartbeat",
      "HeartbeatAck", "Disconnect", "InputSourceState", "LayoutState", "ScreenAck",   "ReleaseAllInputs", "Status"};
  // With distinct wire names, this sum and the membership check in the loop together show that the
  // sets split the variants cleanly: 23 and 14 make 37. A name listed in both would use up a
  // place, and some variant would then be found in neither.
  ASSERT_EQ(needs_session.size() + any_time.size(), Message::kVariantCount);
  for (std::size_t i = 0; i < Message::kVariantCount; ++i) {
    // The visitor receives an empty tag object whose `type` member names the payload, so the
    // payload can be created from a runtime index. It is built with default contents, which
    // suffices because the expected answer depends on the kind alone.
    const Message message =
        Message::visit_variant_type(i, [](auto type) { return Message(typename decltype(type)::type{}); });
    // Checked first, since a mismatch between the visited type and its index would make the later
    // results refer to the wrong variant.
    ASSERT_EQ(message.index(), i);
    const std::string_view name = message.wire_name();
    ASSERT_TRUE(needs_session.contains(name) || any_time.contains(name)) << name;
    EXPECT_EQ(message.needs_session(), needs_session.contains(name)) << name;
  }
}

// Covers the steps from key to index to field, and the cases around them: an index past the end, a
// variant without fields, and the type name a descriptor carries.
TEST(WireFields, DescriptorsServeAReader) {
  // What a reader does: match a key to its index, then fill the field through the descriptor.
  constexpr auto names = wire_field_names<msg::ScreenAck>();
  // Evaluated at compile time, so a renamed or reordered field stops the build and not just the
  // test run.
  static_assert(names.size() == 2 && names[0] == "seq" && names[1] == "accepted");
  msg::ScreenAck ack;
  // The callback is generic because each field has its own descriptor type, and it has to compile
  // for each of them. The reference and const are stripped first, as `value_type` cannot be named
  // through a reference. Only the bool field is assigned, so `accepted` turning true shows that
  // index 1 led to it; had index 1 led to `seq`, the struct would be left untouched.
  const bool found = visit_wire_field<msg::ScreenAck>(1, [&](const auto& field) {
    if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(field)>::value_type, bool>) {
      field.get(ack) = true;
    }
  });
  EXPECT_TRUE(found);
  EXPECT_TRUE(ack.accepted);
  // The struct has two fields, so index 2 is the first invalid one. It is answered with false,
  // which lets a caller treat it as not found.
  EXPECT_FALSE(visit_wire_field<msg::ScreenAck>(2, [](const auto&) {}));
  static_assert(wire_field_count_v<msg::ReleaseAllInputs> == 0);

  // Descriptors are visited in declaration order, so the fifth entry belongs to `len`. Its `usize`
  // is the word the reader test expects in the error for a negative `len`.
  std::vector<std::string_view> type_names;
  for_each_wire_field<msg::ClipboardOffer>([&](const auto& field) { type_names.push_back(field.type_name); });
  EXPECT_EQ(type_names, (std::vector<std::string_view>{"", "", "", "", "usize"}));
}

}  // namespace
}  // namespace brindlepot::core
