/*
 * Checks which messages `validate` lets through and which error it gives for the others. Small
 * builders create messages of an exact size, `validation_cases` lists them with a label and an
 * expected error, and a single loop runs the table. Limits on text are in bytes, so the builders
 * use two-byte characters wherever counting characters would give a different answer. Fields
 * without a limit of their own are listed as well, with long values that must pass.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/message.h"

namespace brindlepot::core {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

// A text of exactly `bytes` UTF-8 bytes built from two-byte characters (plus one ASCII letter
// for an odd count), so a check that counted characters instead of bytes would be caught.
std::string text_of_bytes(std::size_t bytes) {
  // For 201 bytes the loop adds 100 two-byte characters and the odd byte is filled by one letter,
  // making 101 characters in all. The condition adds 2 to `i` and does not subtract from `bytes`,
  // which would wrap around for 0; as written, 0 gives an empty text.
  std::string text;
  for (std::size_t i = 0; i + 2 <= bytes; i += 2) text += "\xc3\xa9";
  if (bytes % 2 == 1) text += 'a';
  return text;
}

// The sizes are what the cases vary. The byte contents are filler, so a certificate of 0x30 bytes
// passing shows that its structure is not examined.
msg::RealtimeOffer offer(std::uint16_t port, std::size_t certificate, std::size_t token) {
  return {port, std::vector<std::uint8_t>(certificate, 0x30), std::vector<std::uint8_t>(token, 7)};
}

// The author is ASCII, so its length in characters and in bytes is the same.
msg::SharedSettings settings(std::size_t author, std::optional<SharedMicrophone> microphone) {
  return {1, std::string(author, 'a'), true, std::move(microphone), DictationQuality::Balanced};
}

// The two lengths are set separately because their rules differ: the owner may be empty and may
// have up to 128 bytes, the name needs 1 to 200.
SharedMicrophone microphone(std::size_t owner, std::size_t name) {
  return {std::string(owner, 'f'), text_of_bytes(name)};
}

msg::DictationInventory inventory(std::size_t microphones, std::size_t name_bytes,
                                  std::vector<ModelStateEntry> models) {
  return {std::vector<std::string>(microphones, text_of_bytes(name_bytes)), std::move(models)};
}

// The entries are all identical, so the case with four of them passing also shows that the same
// quality may be listed more than once.
std::vector<ModelStateEntry> ready_models(std::size_t count) {
  return std::vector<ModelStateEntry>(count, {DictationQuality::Balanced, ModelState::ready()});
}

KeyboardProfile profile_with(std::size_t slot, KeySlot value) {
  KeyboardProfile profile;
  // Replaces trigger and action together, leaving the other slots at their defaults. The checked
  // access throws for an index outside the array instead of writing past it.
  profile.slots.at(slot) = value;
  return profile;
}

struct ValidationCase {
  std::string_view label;
  Message message;
  std::optional<CoreError> error;  // none: passes
};

std::vector<ValidationCase> validation_cases() {
  // These errors carry no details and are shared between rows. The clipboard error is built in its
  // rows instead, since it holds the actual size and the limit, as in 1048577 against 1048576.
  const CoreError offer_error = CoreError::InvalidRealtimeOffer{};
  const CoreError motion_error = CoreError::InvalidMotionDatagram{};
  const CoreError dictation_error = CoreError::InvalidDictation{};
  const CoreError profile_error = CoreError::InvalidKeyboardProfile{};
  // Size limits are shown from both sides: 8192 certificate bytes pass and 8193 fail. A refused
  // row departs from a valid message in one respect, so its label names the rule that decides.
  return {
      {"offer: 1-byte certificate", offer(47923, 1, 32), std::nullopt},
      {"offer: 8192-byte certificate", offer(47923, 8192, 32), std::nullopt},
      {"offer: empty certificate", offer(47923, 0, 32), offer_error},
      {"offer: 8193-byte certificate", offer(47923, 8193, 32), offer_error},
      {"offer: 31-byte token", offer(47923, 100, 31), offer_error},
      {"offer: 33-byte token", offer(47923, 100, 33), offer_error},
      {"offer: port 0", offer(0, 100, 32), offer_error},

      {"motion: huge finite deltas", msg::MouseMotion{1, 1, 0, 0, 1e300, -1e300}, std::nullopt},
      {"motion: dx +inf", msg::MouseMotion{1, 1, 0, 0, kInf, 0}, motion_error},
      {"motion: dx NaN", msg::MouseMotion{1, 1, 0, 0, kNaN, 0}, motion_error},
      {"motion: dy -inf", msg::MouseMotion{1, 1, 0, 0, 0, -kInf}, motion_error},
      {"button: finite", msg::MouseButton{MouseButton::Left, true, 1, 1, 0, -4.5, 3.0}, std::nullopt},
      {"button: dx NaN", msg::MouseButton{MouseButton::Left, true, 1, 1, 0, kNaN, 0}, motion_error},
      {"button: dy +inf", msg::MouseButton{MouseButton::Left, true, 1, 1, 0, 0, kInf}, motion_error},
      // The peer cannot read a null float, so these would end the session: refused here.
      {"scroll: finite", msg::Scroll{-3.0, 120.5}, std::nullopt},
      {"scroll: dx NaN", msg::Scroll{kNaN, 0}, motion_error},
      {"scroll: dy -inf", msg::Scroll{0, -kInf}, motion_error},
      {"leave: y_ratio out of 0..1 is not range-checked", msg::LeaveScreen{1, ScreenEdge::Left, 2.0}, std::nullopt},
      {"leave: y_ratio NaN", msg::LeaveScreen{1, ScreenEdge::Left, kNaN}, motion_error},
      {"enter: y_ratio negative", msg::EnterScreen{1, {ScreenEdge::Right, -1.0}}, std::nullopt},
      {"enter: y_ratio +inf", msg::EnterScreen{1, {ScreenEdge::Right, kInf}}, motion_error},

      {"clipboard offer: 1 MiB", msg::ClipboardOffer{1, "o", ClipboardKind::TextPlain, "s", 1048576}, std::nullopt},
      {"clipboard offer: 1 MiB + 1", msg::ClipboardOffer{1, "o", ClipboardKind::TextPlain, "s", 1048577},
       CoreError::ClipboardTooLarge{1048577, 1048576}},
      {"clipboard text: 524288 two-byte characters", msg::ClipboardText{1, "o", "s", text_of_bytes(1048576)},
       std::nullopt},
      {"clipboard text: one byte more", msg::ClipboardText{1, "o", "s", text_of_bytes(1048577)},
       CoreError::ClipboardTooLarge{1048577, 1048576}},

      {"shared: no microphone", settings(128, std::nullopt), std::nullopt},
      {"shared: 129-byte author", settings(129, std::nullopt), dictation_error},
      {"shared: empty author", settings(0, std::nullopt), std::nullopt},
      {"shared: microphone at the limits", settings(16, microphone(128, 200)), std::nullopt},
      {"shared: 1-byte microphone name", settings(16, microphone(0, 1)), std::nullopt},
      {"shared: empty microphone name", settings(16, microphone(16, 0)), dictation_error},
      {"shared: 201-byte microphone name", settings(16, microphone(16, 201)), dictation_error},
      {"shared: 129-byte microphone owner", settings(16, microphone(129, 10)), dictation_error},

      {"profile state: default", msg::KeyboardProfileState{KeyboardProfile{}}, std::nullopt},
      {"profile state: letter trigger without action", msg::KeyboardProfileState{profile_with(3, {KeyCode::A, {}})},
       profile_error},
      {"profile update: letter trigger without action", msg::KeyboardProfileUpdate{profile_with(0, {KeyCode::Z, {}})},
       profile_error},
      {"profile update: two actions on one key",
       [] {
         // Two slots have to be changed, which `profile_with` cannot do, so the profile is built
         // in a lambda that is called on the spot. Both slots get F5 with different actions, which
         // would leave one key press with two meanings.
         KeyboardProfile profile;
         profile.slots[0] = {KeyCode::F5, KeyboardAction::Mute};
         profile.slots[1] = {KeyCode::F5, KeyboardAction::Dictate};
         return Message(msg::KeyboardProfileUpdate{profile});
       }(),
       profile_error},

      {"inventory: empty", inventory(0, 0, {}), std::nullopt},
      {"inventory: 4 models", inventory(1, 10, ready_models(4)), std::nullopt},
      {"inventory: 5 models", inventory(1, 10, ready_models(5)), dictation_error},
      {"inventory: 32 microphones", inventory(32, 10, {}), std::nullopt},
      {"inventory: 33 microphones", inventory(33, 10, {}), dictation_error},
      {"inventory: 200-byte microphone name", inventory(1, 200, {}), std::nullopt},
      {"inventory: 201-byte microphone name", inventory(1, 201, {}), dictation_error},
      {"inventory: empty microphone name", inventory(1, 0, {}), dictation_error},
      {"inventory: downloading 100", inventory(0, 0, {{DictationQuality::Balanced, ModelState::downloading(100)}}),
       std::nullopt},
      {"inventory: downloading 101", inventory(0, 0, {{DictationQuality::Balanced, ModelState::downloading(101)}}),
       dictation_error},
      {"inventory: failed reason 300 bytes",
       inventory(0, 0, {{DictationQuality::Accurate, ModelState::failed(text_of_bytes(300))}}), std::nullopt},
      {"inventory: failed reason 301 bytes",
       inventory(0, 0, {{DictationQuality::Accurate, ModelState::failed(text_of_bytes(301))}}), dictation_error},

      {"start: 1-byte microphone", msg::DictationStart{1, "m", DictationQuality::Balanced, true}, std::nullopt},
      {"start: 200-byte microphone", msg::DictationStart{1, text_of_bytes(200), DictationQuality::Balanced, true},
       std::nullopt},
      {"start: empty microphone", msg::DictationStart{1, "", DictationQuality::Balanced, true}, dictation_error},
      {"start: 201-byte microphone", msg::DictationStart{1, text_of_bytes(201), DictationQuality::Balanced, true},
       dictation_error},
      {"level: 100", msg::DictationLevel{1, 100}, std::nullopt},
      {"level: 101", msg::DictationLevel{1, 101}, dictation_error},
      {"status: listening", msg::DictationStatus{1, DictationPhase::listening()}, std::nullopt},
      {"status: failed, empty reason", msg::DictationStatus{1, DictationPhase::failed("")}, std::nullopt},
      {"status: failed, 300-byte reason", msg::DictationStatus{1, DictationPhase::failed(text_of_bytes(300))},
       std::nullopt},
      {"status: failed, 301-byte reason", msg::DictationStatus{1, DictationPhase::failed(text_of_bytes(301))},
       dictation_error},
      {"text: 16384 bytes", msg::DictationText{1, text_of_bytes(16384)}, std::nullopt},
      {"text: 16385 bytes", msg::DictationText{1, text_of_bytes(16385)}, dictation_error},
      {"preview: 16384 bytes", msg::DictationPreview{1, text_of_bytes(16384)}, std::nullopt},
      {"preview: 16385 bytes", msg::DictationPreview{1, text_of_bytes(16385)}, dictation_error},

      // Texts of the other variants are bounded only by the frame.
      {"disconnect: long reason", msg::Disconnect{std::string(100000, 'r')}, std::nullopt},
      {"status: long code", msg::Status{StatusLevel::Info, std::string(5000, 'c'), ""}, std::nullopt},
      {"hello: long names", msg::Hello{10, 10, std::string(500, 'd'), std::string(500, 'n'), Platform::Mock, ""},
       std::nullopt},
  };
}

TEST(MessageValidate, LimitsOnBothSides) {
  for (const auto& c : validation_cases()) {
    const auto result = c.message.validate();
    if (c.error) {
      // Has to stop the test here, because the next line asks for an error that a passing result
      // does not have. Rows after the first unexpected pass are therefore not run.
      ASSERT_FALSE(result.has_value()) << c.label;
      // Compares the details as well as the kind, so a clipboard error with the wrong size or
      // limit also fails.
      EXPECT_EQ(result.error(), *c.error) << c.label << ": " << result.error();
    } else {
      // The text after `<<` is evaluated only when the check fails, so `error()` is not called on
      // a result that passed.
      EXPECT_TRUE(result.has_value()) << c.label << ": " << result.error();
    }
  }
}

}  // namespace
}  // namespace brindlepot::core
