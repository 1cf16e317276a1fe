#include "core/base/core_error.h"
#include "core/base/io_error_kind.h"

#include <gtest/gtest.h>

#include <system_error>
#include <vector>

namespace brindlepot::core {
namespace {

struct TextCase {
  CoreError error;
  std::string message;
  std::string debug;
};

TEST(CoreError, EveryKindHasItsTextAndDebugForm) {
  const std::vector<TextCase> cases = {
      {CoreError::InvalidTransition{ControlState::Remote, "edge_crossed_outbound"},
       "invalid state transition: Remote cannot handle edge_crossed_outbound",
       R"(InvalidTransition { from: Remote, event: "edge_crossed_outbound" })"},
      {CoreError::InvalidTransition{ControlState::TransitioningToRemote, "connected"},
       "invalid state transition: TransitioningToRemote cannot handle connected",
       R"(InvalidTransition { from: TransitioningToRemote, event: "connected" })"},
      {CoreError::FrameTooLarge{9000000, 8388608}, "frame too large: 9000000 bytes exceeds the 8388608 byte limit",
       "FrameTooLarge { got: 9000000, max: 8388608 }"},
      {CoreError::ClipboardTooLarge{1048577, 1048576},
       "clipboard payload too large: 1048577 bytes exceeds the 1048576 byte limit",
       "ClipboardTooLarge { got: 1048577, max: 1048576 }"},
      {CoreError::ClipboardNotText{}, "clipboard payload is not plain UTF-8 text", "ClipboardNotText"},
      {CoreError::UnsupportedProtocolVersion{9, 10, 10},
       "protocol version 9 is not supported (this build speaks 10..=10)",
       "UnsupportedProtocolVersion { peer: 9, min: 10, max: 10 }"},
      {CoreError::QueueFull{4096}, "outbound queue is full (4096 reliable messages pending)",
       "QueueFull { cap: 4096 }"},
      {CoreError::InvalidRealtimeOffer{}, "invalid real-time motion channel offer", "InvalidRealtimeOffer"},
      {CoreError::InvalidMotionDatagram{}, "invalid real-time pointer datagram", "InvalidMotionDatagram"},
      {CoreError::InvalidDictation{}, "invalid dictation message", "InvalidDictation"},
      {CoreError::InvalidKeyboardProfile{}, "invalid keyboard shortcut profile", "InvalidKeyboardProfile"},
      {CoreError(SerializationError("missing field `t`", 1, 2)),
       "serialization failed: missing field `t` at line 1 column 2",
       R"(Serialization(Error("missing field `t`", line: 1, column: 2)))"},
      {CoreError(SerializationError("unknown variant `Nope`, expected `left` or `right`")),
       "serialization failed: unknown variant `Nope`, expected `left` or `right`",
       R"(Serialization(Error("unknown variant `Nope`, expected `left` or `right`")))"},
      {CoreError::Config{""}, "configuration error: ", R"(Config(""))"},
      {CoreError::Config{"port must not be 0"}, "configuration error: port must not be 0",
       R"(Config("port must not be 0"))"},
      // Texts are printed as they are in the message, escaped in the debug form.
      {CoreError::Config{"say \"hi\"\tC:\\x\n\x1b"}, "configuration error: say \"hi\"\tC:\\x\n\x1b",
       R"(Config("say \"hi\"\tC:\\x\n\u{1b}"))"},
      {CoreError::FrameTooLarge{UINT64_MAX, 0},
       "frame too large: 18446744073709551615 bytes exceeds the 0 byte limit",
       "FrameTooLarge { got: 18446744073709551615, max: 0 }"},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(c.error.message(), c.message) << c.debug;
    EXPECT_EQ(c.error.debug(), c.debug);
  }
}

TEST(CoreError, KindFollowsDeclaredOrder) {
  EXPECT_EQ(CoreError(CoreError::InvalidTransition{ControlState::Local, "x"}).kind(),
            CoreError::Kind::InvalidTransition);
  EXPECT_EQ(CoreError(CoreError::InvalidKeyboardProfile{}).kind(), CoreError::Kind::InvalidKeyboardProfile);
  EXPECT_EQ(CoreError(std::make_error_code(std::errc::io_error)).kind(), CoreError::Kind::Io);
  EXPECT_EQ(CoreError(CoreError::Config{"x"}).kind(), CoreError::Kind::Config);
  EXPECT_EQ(core_error_kind_name(CoreError::Kind::UnsupportedProtocolVersion), "UnsupportedProtocolVersion");
}

TEST(CoreError, IoWrapsTheSystemErrorAsItsCause) {
  const std::error_code code = std::make_error_code(std::errc::no_such_file_or_directory);
  const CoreError error(code);
  EXPECT_EQ(error.message(), "i/o error: " + code.message());
  EXPECT_EQ(error.debug(), "Io(Error { code: " + std::to_string(code.value()) +
                               ", category: \"generic\", message: \"" + code.message() + "\" })");

  const auto cause = error.cause();
  ASSERT_TRUE(cause.has_value());
  ASSERT_TRUE(std::holds_alternative<std::error_code>(*cause));
  EXPECT_EQ(std::get<std::error_code>(*cause), code);
  EXPECT_EQ(cause_message(*cause), code.message());
  ASSERT_NE(error.get_if<CoreError::Io>(), nullptr);
  EXPECT_EQ(error.get_if<CoreError::Io>()->error, code);
}

TEST(CoreError, IoOfTheLinksOwnShowsItsTextAndKind) {
  const CoreError error(CoreError::Io{make_error_code(IoErrorKind::UnexpectedEof), "connection closed mid-frame"});
  EXPECT_EQ(error.message(), "i/o error: connection closed mid-frame");
  EXPECT_EQ(error.debug(), "Io(Custom { kind: UnexpectedEof, error: \"connection closed mid-frame\" })");
  EXPECT_EQ(error, CoreError(CoreError::Io{make_error_code(IoErrorKind::UnexpectedEof), "connection closed mid-frame"}));
  EXPECT_NE(error, CoreError(CoreError::Io{make_error_code(IoErrorKind::InvalidData), "connection closed mid-frame"}));
}

TEST(CoreError, SerializationWrapsTheReaderErrorAsItsCause) {
  const SerializationError reader_error("invalid type: null, expected u32", 3, 14);
  const CoreError error(reader_error);
  const auto cause = error.cause();
  ASSERT_TRUE(cause.has_value());
  ASSERT_TRUE(std::holds_alternative<SerializationError>(*cause));
  const auto& wrapped = std::get<SerializationError>(*cause);
  EXPECT_EQ(wrapped, reader_error);
  EXPECT_EQ(wrapped.text(), "invalid type: null, expected u32");
  EXPECT_EQ(wrapped.line(), 3u);
  EXPECT_EQ(wrapped.column(), 14u);
  EXPECT_EQ(cause_message(*cause), "invalid type: null, expected u32 at line 3 column 14");
}

TEST(CoreError, OnlySerializationAndIoHaveACause) {
  const std::vector<CoreError> without = {
      CoreError::InvalidTransition{ControlState::Local, "x"},
      CoreError::FrameTooLarge{1, 2},
      CoreError::ClipboardTooLarge{1, 2},
      CoreError::ClipboardNotText{},
      CoreError::UnsupportedProtocolVersion{1, 2, 3},
      CoreError::QueueFull{1},
      CoreError::InvalidRealtimeOffer{},
      CoreError::InvalidMotionDatagram{},
      CoreError::InvalidDictation{},
      CoreError::InvalidKeyboardProfile{},
      CoreError::Config{"bad"},
  };
  for (const CoreError& error : without) EXPECT_FALSE(error.cause().has_value()) << error.debug();
}

TEST(CoreError, ComparesByKindAndData) {
  EXPECT_EQ(CoreError(CoreError::QueueFull{4}), CoreError(CoreError::QueueFull{4}));
  EXPECT_NE(CoreError(CoreError::QueueFull{4}), CoreError(CoreError::QueueFull{5}));
  EXPECT_NE(CoreError(CoreError::FrameTooLarge{1, 2}), CoreError(CoreError::ClipboardTooLarge{1, 2}));
}

TEST(ControlState, HasLogAndErrorNames) {
  struct Case {
    ControlState state;
    std::string_view log;
    std::string_view name;
  };
  const Case cases[] = {
      {ControlState::Local, "local", "Local"},
      {ControlState::TransitioningToRemote, "transitioning_to_remote", "TransitioningToRemote"},
      {ControlState::Remote, "remote", "Remote"},
      {ControlState::TransitioningToLocal, "transitioning_to_local", "TransitioningToLocal"},
      {ControlState::Disconnected, "disconnected", "Disconnected"},
      {ControlState::EmergencyReleased, "emergency_released", "EmergencyReleased"},
  };
  ASSERT_EQ(std::size(cases), kControlStates.size());
  for (std::size_t i = 0; i < kControlStates.size(); ++i) {
    EXPECT_EQ(kControlStates[i], cases[i].state);
    EXPECT_EQ(static_cast<std::size_t>(cases[i].state), i);
    EXPECT_EQ(control_state_log_name(cases[i].state), cases[i].log);
    EXPECT_EQ(control_state_name(cases[i].state), cases[i].name);
  }
}

}  // namespace
}  // namespace brindlepot::core
