/*
 * Checks how JSON text is turned back into a message and which error text comes out when that
 * fails. Accepted input goes through `read_ok` and is compared as a message, while refused input
 * goes through `outcome` and is compared as a complete string, including the position if there is
 * one. The cases also fix which fault is reported when an input has several: an unknown tag comes
 * first, then a syntax error, then a problem in a field, then trailing characters. Further tests
 * cover the nesting limit, exact numbers and strict syntax.
 */
#include "core/wire/message_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace brindlepot::core {
namespace {

// The failure's full text (with its position, if any), or "ok".
std::string outcome(std::string_view json) {
  // Success is tested before the error is touched, because a result that holds a message has no
  // error to ask for. The message itself is dropped, so this helper suits cases where only the
  // failure matters.
  auto read = read_message(json);
  return read ? std::string("ok") : read.error().message();
}

// A failed read is recorded with the input and the error, then a harmless message is returned so
// that the caller's comparison can still run. That fallback equals the expected value in the
// `ReleaseAllInputs` cases, but the test has already been marked as failed by then.
Message read_ok(std::string_view json) {
  auto read = read_message(json);
  EXPECT_TRUE(read.has_value()) << json << ": " << (read ? "" : read.error().message());
  return read ? *read : Message(msg::ReleaseAllInputs{});
}

// Two spellings of one message. `object` names its fields, while `array` lists the tag first and
// then the fields in declared order.
struct SameMessage {
  std::string_view object;
  std::string_view array;
  Message expected;
};

TEST(MessageReader, ObjectAndArrayFormsReadAlike) {
  // The pairs also show where the two forms differ. Object keys may come in any order, even before
  // the tag, and an absent optional may be left out, whereas the array needs an explicit null in
  // its place. Nested structs can be arrays too, so `["right",0.5]` stands for an entry point. A
  // whole number is accepted for a float field, which is how -4 reads as -4.0.
  const std::vector<SameMessage> cases = {
      {R"({"t":"Hello","protocol_version":10,"min_protocol_version":10,"device_id":"3f2a9c01d4e5b6a7",)"
       R"("device_name":"Desk","platform":"windows","app_version":"0.1.49"})",
       R"(["Hello",10,10,"3f2a9c01d4e5b6a7","Desk","windows","0.1.49"])",
       msg::Hello{10, 10, "3f2a9c01d4e5b6a7", "Desk", Platform::Windows, "0.1.49"}},
      {R"({"accepted":false,"t":"PairConfirm"})", R"(["PairConfirm",false])", msg::PairConfirm{false}},
      {R"({"t":"PairResult","paired":false})", R"(["PairResult",false,null])", msg::PairResult{false, std::nullopt}},
      {R"({"t":"RealtimeOffer","udp_port":47923,"certificate_der":[48,130],"auth_token":[1,2,3]})",
       R"(["RealtimeOffer",47923,[48,130],[1,2,3]])", msg::RealtimeOffer{47923, {48, 130}, {1, 2, 3}}},
      {R"({"t":"Heartbeat","sent_unix_us":5,"seq":4})", R"(["Heartbeat",4,5])", msg::Heartbeat{4, 5}},
      {R"({"t":"LeaveScreen","seq":7,"edge":"left","y_ratio":0.25})", R"(["LeaveScreen",7,"left",0.25])",
       msg::LeaveScreen{7, ScreenEdge::Left, 0.25}},
      {R"({"t":"EnterScreen","seq":7,"entry":{"edge":"right","y_ratio":0.5}})", R"(["EnterScreen",7,["right",0.5]])",
       msg::EnterScreen{7, {ScreenEdge::Right, 0.5}}},
      {R"({"t":"MouseButton","button":"back","pressed":true,"handoff_sequence":1,"motion_sequence":2,)"
       R"("captured_at_us":3,"target_dx":-4,"target_dy":5.5})",
       R"(["MouseButton","back",true,1,2,3,-4,5.5])", msg::MouseButton{MouseButton::Back, true, 1, 2, 3, -4.0, 5.5}},
      {R"({"t":"Scroll","dx":3,"dy":-2})", R"(["Scroll",3,-2])", msg::Scroll{3.0, -2.0}},
      {R"({"t":"Key","key":{"Unknown":65},"pressed":true,"modifiers":255,"repeat":false})",
       R"(["Key",{"Unknown":65},true,255,false])", msg::Key{KeyCode::unknown(65), true, 255, false}},
      {R"({"t":"SharedSettings","revision":1,"author_device_id":"a","clipboard_enabled":true,)"
       R"("dictation_model":"Accurate"})",
       R"(["SharedSettings",1,"a",true,null,"Accurate"])",
       msg::SharedSettings{1, "a", true, std::nullopt, DictationQuality::Accurate}},
      {R"({"t":"DictationStatus","session":9,"phase":{"Failed":{"reason":"x"}}})",
       R"(["DictationStatus",9,{"Failed":["x"]}])", msg::DictationStatus{9, DictationPhase::failed("x")}},
      {R"({"t":"RealtimeUnavailable","note":[1,{"x":null}]})", R"(["RealtimeUnavailable"])",
       msg::RealtimeUnavailable{}},
      {R"({"t":"ReleaseAllInputs"})", R"(["ReleaseAllInputs"])", msg::ReleaseAllInputs{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(read_ok(c.object), c.expected) << c.object;
    EXPECT_EQ(read_ok(c.array), c.expected) << c.array;
  }
}

TEST(MessageReader, KeysAreMatchedExactlyAfterUnescaping) {
  EXPECT_EQ(read_ok(R"({"\u0074":"PairConfirm","acc\u0065pted":true})"), Message(msg::PairConfirm{true}));
  // A different capital makes this an unknown key. Unknown keys are skipped, so the complaint is
  // about the field that never arrived and not about the one that did.
  EXPECT_EQ(outcome(R"({"t":"PairConfirm","Accepted":true})"), "missing field `accepted`");
  EXPECT_EQ(read_ok(R"({"t":"ScreenAck","accepted":true,"seq":1,"note":[1,{"x":null}]})"),
            Message(msg::ScreenAck{1, true}));
  EXPECT_EQ(read_ok(" \r\n\t{\"t\":\"ScreenAck\",\"seq\":1,\"accepted\":true}\r\n"), Message(msg::ScreenAck{1, true}));
}

// `expected` is matched against the whole text from `outcome`, so a row without a position also
// shows that none was appended.
struct FailureCase {
  std::string_view json;
  std::string_view expected;
};

// Failures inside a variant's fields carry no position.
TEST(MessageReader, FieldFailuresOfTheCommonRules) {
  // Array lengths leave out the tag, so `["Heartbeat",4]` has length 1. For a u16, 70000 is an
  // invalid value, being above 65535, while 10.0 is an invalid type even though it is whole. A
  // repeated key is refused before its second value is converted: `"seq":"x"` after `"seq":1` is
  // reported as a duplicate, not as a wrong type, and an earlier null counts as seen. Missing
  // fields come up only after the entries present have been read, and the first in declared order
  // is named.
  const std::vector<FailureCase> cases = {
      {R"(["Heartbeat",4])", "invalid length 1, expected struct variant Message::Heartbeat with 2 elements"},
      {R"(["Heartbeat"])", "invalid length 0, expected struct variant Message::Heartbeat with 2 elements"},
      {R"(["Heartbeat",4,5,6])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["PairResult",false])", "invalid length 1, expected struct variant Message::PairResult with 2 elements"},
      {R"(["RealtimeReady"])", "invalid length 0, expected struct variant Message::RealtimeReady with 1 element"},
      {R"(["PairConfirm",true,false])", "invalid length 2, expected 1 element in sequence"},
      {R"(["ReleaseAllInputs",null])", "invalid length 1, expected 0 elements in sequence"},
      {R"(["RealtimeUnavailable",1])", "invalid length 1, expected 0 elements in sequence"},
      {R"({"t":"Disconnect"})", "missing field `reason`"},
      {R"({"t":"MouseMotion"})", "missing field `handoff_sequence`"},
      {R"({"t":"Hello","protocol_version":10,"device_id":"x","device_name":"y","platform":"macos","app_version":"1"})",
       "missing field `min_protocol_version`"},
      {R"({"t":"PairResult","reason":"declined"})", "missing field `paired`"},
      {R"({"t":"ScreenAck","seq":1,"seq":2,"accepted":true})", "duplicate field `seq`"},
      {R"({"t":"ScreenAck","seq":1,"seq":"x"})", "duplicate field `seq`"},
      {R"({"t":"PairResult","paired":false,"reason":null,"reason":"x"})", "duplicate field `reason`"},
      {R"({"t":"ScreenAck","seq":1,"accepted":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"t":"PairConfirm","accepted":"yes"})", R"(invalid type: string "yes", expected a boolean)"},
      {R"({"t":"PairResult","paired":true,"reason":7})", "invalid type: integer `7`, expected a string"},
      {R"({"t":"Hello","protocol_version":70000})", "invalid value: integer `70000`, expected u16"},
      {R"({"t":"Hello","protocol_version":10.0})", "invalid type: floating point `10.0`, expected u16"},
      {R"({"t":"Hello","platform":"Mac"})", "unknown variant `Mac`, expected one of `windows`, `macos`, `mock`"},
      {R"({"t":"Heartbeat","seq":-1,"sent_unix_us":0})", "invalid value: integer `-1`, expected u64"},
      {R"({"t":"Heartbeat","seq":1.5,"sent_unix_us":0})", "invalid type: floating point `1.5`, expected u64"},
      {R"({"t":"Heartbeat","seq":4.0,"sent_unix_us":0})", "invalid type: floating point `4.0`, expected u64"},
      {R"({"t":"Heartbeat","seq":"4","sent_unix_us":0})", R"(invalid type: string "4", expected u64)"},
      {R"({"t":"ClipboardOffer","change_id":1,"origin":"a","kind":"text-plain","sha256":"","len":-5})",
       "invalid value: integer `-5`, expected usize"},
      {R"({"t":"ClipboardOffer","kind":"text/plain"})", "unknown variant `text/plain`, expected `text-plain`"},
      {R"({"t":"Scroll","dx":null,"dy":0})", "invalid type: unit value, expected f64"},
      {R"({"t":"Key","key":"F1","pressed":true,"modifiers":256,"repeat":false})",
       "invalid value: integer `256`, expected u8"},
      {R"({"t":"LayoutState","layout":"left"})", "unknown variant `left`, expected `mac-left` or `windows-left`"},
      {R"({"t":"EnterScreen","seq":1,"entry":{"edge":"right"}})", "missing field `y_ratio`"},
      {R"({"t":"EnterScreen","seq":1,"entry":5})", "invalid type: integer `5`, expected struct EntryPoint"},
      {R"({"t":"EnterScreen","seq":1,"entry":["right"]})",
       "invalid length 1, expected struct EntryPoint with 2 elements"},
      {R"({"t":"RealtimeOffer","udp_port":1,"certificate_der":"MIIB","auth_token":[]})",
       R"(invalid type: string "MIIB", expected a sequence)"},
      {R"({"t":"RealtimeOffer","udp_port":1,"certificate_der":[1],"auth_token":[256]})",
       "invalid value: integer `256`, expected u8"},
      {R"({"t":"SharedSettings","microphone":true})", "invalid type: boolean `true`, expected struct SharedMicrophone"},
      {R"({"t":"KeyboardProfileState","profile":{"enabled":true,"extra":1}})",
       "unknown field `extra`, expected `enabled` or `slots`"},
      {R"({"t":"DictationInventory","microphones":[],"models":[["Balanced"]]})",
       "invalid length 1, expected a tuple of size 2"},
      {R"({"t":"Status","level":"debug","code":"x","message":"y"})",
       "unknown variant `debug`, expected one of `info`, `warning`, `error`"},
      // The first faulty entry in object order decides.
      {R"({"t":"ScreenAck","accepted":"no","seq":-1})", R"(invalid type: string "no", expected a boolean)"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.expected) << c.json;
}

// What is ignored is the meaning of such a value, not its syntax, which must still be valid JSON.
// In the second input the inner `seq` holds a string, yet it neither replaces the outer one nor
// counts as its duplicate.
TEST(MessageReader, ValuesUnderUnknownKeysAreNeverExamined) {
  EXPECT_EQ(
      read_ok(R"({"t":"VersionRejected","peer_version":9,"supported_min":10,"supported_max":10,"hint":"upgrade"})"),
      Message(msg::VersionRejected{9, 10, 10}));
  EXPECT_EQ(read_ok(R"({"t":"ScreenAck","x":-1.5e300,"seq":2,"accepted":false,"y":{"seq":"no"}})"),
            Message(msg::ScreenAck{2, false}));
}

TEST(MessageReader, UnsignedAndFloatFieldsKeepTheirExactValues) {
  // The largest unsigned 64-bit value. Passing it through a double would round it up to 2 to the
  // power of 64, so integers have to be parsed as integers.
  EXPECT_EQ(read_ok(R"({"t":"Heartbeat","seq":18446744073709551615,"sent_unix_us":0})"),
            Message(msg::Heartbeat{18446744073709551615u, 0}));
  EXPECT_EQ(read_ok(R"({"t":"LeaveScreen","seq":0,"edge":"right","y_ratio":-3})"),
            Message(msg::LeaveScreen{0, ScreenEdge::Right, -3.0}));
  // Too small and too large are treated differently. 1e-400 lies below the smallest double and
  // quietly becomes 0.0, and the second number is the largest finite double and still fits, but
  // 1e400 is refused as out of range.
  EXPECT_EQ(read_ok(R"({"t":"Scroll","dx":1e-400,"dy":1.7976931348623157e308})"),
            Message(msg::Scroll{0.0, 1.7976931348623157e308}));
}

// Failures of the envelope end with the reader's position.
TEST(MessageReader, EnvelopeFailuresCarryTheirPosition) {
  // Lines count from 1, and the column is the number of bytes taken on the current line, which is
  // why empty input gives column 0. In `{"t":5}` the 5 is the sixth byte, so the error says 6. A
  // tag of the wrong type is read to its end first, so the inner array in the third type case is
  // reported at its closing bracket, column 14. A float beyond the range of a double also belongs
  // here, although it sits in a field, because it fails while the text is being parsed.
  const std::vector<FailureCase> cases = {
      {"{}", "missing field `t` at line 1 column 2"},
      {"[]", "missing field `t` at line 1 column 2"},
      {R"({"accepted":true})", "missing field `t` at line 1 column 17"},
      {R"({"t":"PairConfirm","t":"PairConfirm","accepted":true})", "duplicate field `t` at line 1 column 23"},
      {R"({"t":5})", "invalid type: integer `5`, expected variant identifier at line 1 column 6"},
      {R"({"t":null})", "invalid type: unit value, expected variant identifier at line 1 column 9"},
      {R"([["ScreenAck"],7,true])", "invalid type: sequence, expected variant identifier at line 1 column 14"},
      {"\"ScreenAck\"",
       R"(invalid type: string "ScreenAck", expected internally tagged enum Message at line 1 column 11)"},
      {"null", "invalid type: unit value, expected internally tagged enum Message at line 1 column 4"},
      {"5", "invalid type: integer `5`, expected internally tagged enum Message at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {" \n ", "EOF while parsing a value at line 2 column 1"},
      {"{\n  \"t\": \"Nope\"\n}",
       "unknown variant `Nope`, expected one of `Hello`, `HelloAck`, `VersionRejected`, "
       "`PairRequest`, `PairConfirm`, `PairResult`, `RealtimeOffer`, `RealtimeReady`, "
       "`RealtimeUnavailable`, `Heartbeat`, `HeartbeatAck`, `Disconnect`, "
       "`InputSourceState`, `LayoutState`, `EnterScreen`, `LeaveScreen`, `ScreenAck`, "
       "`MouseMotion`, `MouseButton`, `Scroll`, `KeyboardAction`, `Key`, "
       "`ReleaseAllInputs`, `ClipboardOffer`, `ClipboardText`, `SharedSettings`, "
       "`KeyboardProfileState`, `KeyboardProfileUpdate`, `DictationInventory`, "
       "`DictationPrepare`, `DictationStart`, `DictationStop`, `DictationLevel`, "
       "`DictationStatus`, `DictationText`, `DictationPreview`, `Status` "
       "at line 2 column 13"},
      {R"({"t":"ReleaseAllInputs"} x)", "trailing characters at line 1 column 26"},
      {R"({"t":"ReleaseAllInputs"}{})", "trailing characters at line 1 column 25"},
      {R"({"t":"Scroll","dx":1e400,"dy":0})", "number out of range at line 1 column 24"},
      {R"({"t":"Scroll","dx":-1e400,"dy":0})", "number out of range at line 1 column 25"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.expected) << c.json;
}

// The tag is checked as soon as it is met, the rest is then parsed to its end, and only after that
// are the fields converted.
TEST(MessageReader, TheTagIsMatchedBeforeTheRestIsRead) {
  // An unknown name wins over a syntax fault after it ...
  EXPECT_TRUE(outcome(R"({"t":"screen_ack","seq":)").starts_with("unknown variant `screen_ack`, expected one of "));
  // ... but a syntax fault anywhere wins over a field problem, and a field problem over
  // trailing characters.
  EXPECT_EQ(outcome(R"({"t":"Scroll","dx":null,"dy":0,"z":[1,})"), "expected value at line 1 column 39");
  EXPECT_EQ(outcome(R"({"t":"Scroll","dx":null,"dy":0} trailing)"), "invalid type: unit value, expected f64");
  // The fields are fine this time, so the leftover bracket is reported. The message takes 41
  // bytes, which puts the bracket at column 42.
  EXPECT_EQ(outcome(R"({"t":"ScreenAck","seq":7,"accepted":true}])"), "trailing characters at line 1 column 42");
  EXPECT_EQ(outcome(R"({"t":"ReleaseAllInputs","x":[1,]})"), "trailing comma at line 1 column 32");
}

// The outer object counts as a level, so 126 arrays inside it reach the limit of 127 and still
// pass. The arrays sit under an unknown key, which shows that skipped values are bounded as well.
TEST(MessageReader, NestingIsBoundedAt127Levels) {
  const std::string prefix = R"({"t":"ReleaseAllInputs","x":)";
  const auto nested = [&](std::size_t arrays) {
    return prefix + std::string(arrays, '[') + std::string(arrays, ']') + "}";
  };
  EXPECT_EQ(read_ok(nested(126)), Message(msg::ReleaseAllInputs{}));
  // The prefix is 28 bytes long and the bracket that goes too deep is the 127th after it, which
  // gives column 155.
  EXPECT_EQ(outcome(nested(127)), "recursion limit exceeded at line 1 column 155");
  // Deep input fails at the limit without descending further.
  EXPECT_EQ(outcome(std::string(1'000'000, '[')), "recursion limit exceeded at line 1 column 128");
  // The limit is not what stops this input. The first brace at column 29 opens an object that
  // needs a string key, and the second brace at column 30 is not one.
  EXPECT_EQ(outcome(R"({"t":"ReleaseAllInputs","x":)" + std::string(500'000, '{')),
            "key must be a string at line 1 column 30");
}

TEST(MessageReader, SyntaxIsStrict) {
  // In these rows a fault in a value lies under the unknown key `x`, so skipping a value does not
  // relax its syntax. The column is that of the byte that made the text invalid, for example 30
  // for the 1 in `01`, or of the last hex digit for a lone surrogate. When the input ends early it
  // is the last byte read. The row with a NUL passes its length of 25 explicitly, because a view
  // built from the literal alone would stop before that byte.
  const std::vector<FailureCase> cases = {
      {R"({"t":"ReleaseAllInputs",})", "trailing comma at line 1 column 25"},
      {R"({"t":"ReleaseAllInputs" "x":1})", "expected `,` or `}` at line 1 column 25"},
      {R"({'t':"ReleaseAllInputs"})", "key must be a string at line 1 column 2"},
      {R"({"t":"ReleaseAllInputs","x":01})", "invalid number at line 1 column 30"},
      {R"({"t":"ReleaseAllInputs","x":tru})", "expected ident at line 1 column 32"},
      {R"({"t":"ReleaseAllInputs","x":NaN})", "expected value at line 1 column 29"},
      {R"({"t":"ReleaseAllInputs","x":"a\qb"})", "invalid escape at line 1 column 32"},
      {"{\"t\":\"ReleaseAllInputs\",\"x\":\"a\x01\"}",
       "control character (\\u0000-\\u001F) found while parsing a "
       "string at line 1 column 31"},
      {"{\"t\":\"ReleaseAllInputs\",\"x\":\"\xff\"}", "invalid unicode code point at line 1 column 30"},
      {R"({"t":"ReleaseAllInputs","x":"\ud800"})", "lone leading surrogate in hex escape at line 1 column 35"},
      {R"({"t":"ReleaseAllInputs","x":"\udc00"})", "lone trailing surrogate in hex escape at line 1 column 35"},
      {R"({"t":"ReleaseAllInputs","x":[1 2]})", "expected `,` or `]` at line 1 column 32"},
      {R"({"t":"ReleaseAllInputs","x":"abc)", "EOF while parsing a string at line 1 column 32"},
      {R"({"t":"ReleaseAllInputs","x":[)", "EOF while parsing a list at line 1 column 29"},
      {R"({"t":"ReleaseAllInputs")", "EOF while parsing an object at line 1 column 23"},
      {R"({"t":"ReleaseAllInputs","x":1.})", "invalid number at line 1 column 31"},
      {R"({"t":"ReleaseAllInputs","x":-})", "invalid number at line 1 column 30"},
      {std::string_view("{\"t\":\"ReleaseAllInputs\"}\0", 25), "trailing characters at line 1 column 25"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.expected) << c.json;
}

}  // namespace
}  // namespace brindlepot::core
