/*
 * Gives a Message its names, its limits and its JSON text, turning the variant it holds into
 * either a table lookup or a visit. The tables are built at compile time in the order of the
 * variant list, so index() picks the matching entry without a switch. validate chooses a check
 * overload by the variant's type, and write_json walks the variant's fields. The two are
 * independent: writing never checks, so a caller that wants the limits kept calls validate itself.
 */
#include "core/wire/message.h"

#include <cmath>
#include <ostream>

#include "core/wire/json_writer.h"

namespace brindlepot::core {

namespace {

// The pack expansion takes one kKindName per alternative, so a message added to the list in
// Message joins by itself, and one without that constant stops the build.
constexpr std::array<std::string_view, Message::kVariantCount> kKindNames =
    []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<std::string_view, Message::kVariantCount>{Message::VariantAt<I>::kKindName...};
}
(std::make_index_sequence<Message::kVariantCount>{});

constexpr std::array<bool, Message::kVariantCount> kNeedsSession = []<std::size_t... I>(std::index_sequence<I...>) {
  return std::array<bool, Message::kVariantCount>{Message::VariantAt<I>::kNeedsSession...};
}
(std::make_index_sequence<Message::kVariantCount>{});

bool finite(double value) {
  return std::isfinite(value);
}

bool microphone_name_fits(const std::string& name) {
  return !name.empty() && name.size() <= kMaxMicrophoneNameBytes;
}

using Check = std::expected<void, CoreError>;

// The failure is an ordinary argument, so it is built on every call, and dropped when the limits
// hold.
Check require(bool holds, CoreError failure) {
  if (holds) return {};
  return std::unexpected(std::move(failure));
}

// The certificate may have 1 to 8192 bytes and the token exactly 32, so 31 or 33 fail. One error
// covers all the tests and does not say which one failed.
Check check(const msg::RealtimeOffer& offer) {
  return require(offer.udp_port != 0 && !offer.certificate_der.empty() &&
                     offer.certificate_der.size() <= kMaxCertificateDerBytes &&
                     offer.auth_token.size() == kAuthTokenBytes,
                 CoreError::InvalidRealtimeOffer{});
}

// Screen crossings, motion, buttons and scrolls share one error, so the caller cannot tell from it
// which kind was refused.
Check check(const msg::EnterScreen& enter) {
  return require(finite(enter.entry.y_ratio), CoreError::InvalidMotionDatagram{});
}

Check check(const msg::LeaveScreen& leave) {
  return require(finite(leave.y_ratio), CoreError::InvalidMotionDatagram{});
}

Check check(const msg::MouseMotion& motion) {
  return require(finite(motion.target_dx) && finite(motion.target_dy), CoreError::InvalidMotionDatagram{});
}

Check check(const msg::MouseButton& button) {
  return require(finite(button.target_dx) && finite(button.target_dy), CoreError::InvalidMotionDatagram{});
}

Check check(const msg::Scroll& scroll) {
  return require(finite(scroll.dx) && finite(scroll.dy), CoreError::InvalidMotionDatagram{});
}

// Judges the announced length alone: 1048576 passes, 1048577 fails with both the length and the
// limit in the error.
Check check(const msg::ClipboardOffer& offer) {
  return require(offer.len <= kMaxClipboardBytes, CoreError::ClipboardTooLarge{offer.len, kMaxClipboardBytes});
}

Check check(const msg::ClipboardText& text) {
  return require(text.text.size() <= kMaxClipboardBytes,
                 CoreError::ClipboardTooLarge{text.text.size(), kMaxClipboardBytes});
}

// No microphone at all passes. One that is present needs a name of 1 to 200 bytes, while the
// device ids may be empty and have only their ceiling of 128 bytes.
Check check(const msg::SharedSettings& settings) {
  const bool microphone_fits =
      !settings.microphone || (settings.microphone->owner_device_id.size() <= kMaxDeviceIdBytes &&
                               microphone_name_fits(settings.microphone->name));
  return require(settings.author_device_id.size() <= kMaxDeviceIdBytes && microphone_fits,
                 CoreError::InvalidDictation{});
}

Check check(const msg::KeyboardProfileState& state) {
  return require(state.profile.validate().has_value(), CoreError::InvalidKeyboardProfile{});
}

Check check(const msg::KeyboardProfileUpdate& update) {
  return require(update.profile.validate().has_value(), CoreError::InvalidKeyboardProfile{});
}

bool model_state_fits(const ModelState& state) {
  if (const auto* downloading = std::get_if<ModelState::Downloading>(&state.value)) {
    return downloading->percent <= kMaxPercent;
  }
  if (const auto* failed = std::get_if<ModelState::Failed>(&state.value)) {
    return failed->reason.size() <= kMaxDictationReasonBytes;
  }
  // Missing and Ready carry no data, so there is nothing to measure.
  return true;
}

Check check(const msg::DictationInventory& inventory) {
  bool fits =
      inventory.models.size() <= kMaxInventoryModels && inventory.microphones.size() <= kMaxInventoryMicrophones;
  // Once fits is false the && skips the remaining tests, and no later entry can turn it true
  // again.
  for (const auto& [model, state] : inventory.models) fits = fits && model_state_fits(state);
  for (const auto& name : inventory.microphones) fits = fits && microphone_name_fits(name);
  return require(fits, CoreError::InvalidDictation{});
}

Check check(const msg::DictationStart& start) {
  return require(microphone_name_fits(start.microphone), CoreError::InvalidDictation{});
}

Check check(const msg::DictationLevel& level) {
  return require(level.level <= kMaxPercent, CoreError::InvalidDictation{});
}

Check check(const msg::DictationStatus& status) {
  const auto* failed = std::get_if<DictationPhase::Failed>(&status.phase.value);
  return require(!failed || failed->reason.size() <= kMaxDictationReasonBytes, CoreError::InvalidDictation{});
}

Check check(const msg::DictationText& text) {
  return require(text.text.size() <= kMaxDictationTextBytes, CoreError::InvalidDictation{});
}

Check check(const msg::DictationPreview& preview) {
  return require(preview.text.size() <= kMaxDictationTextBytes, CoreError::InvalidDictation{});
}

// Every other variant has no limits: its texts (names, ids, reasons, codes) are bounded only by
// the frame.
template <class T>
Check check(const T&) {
  return {};
}

}  // namespace

std::string_view Message::wire_name() const {
  return kWireNames[index()];
}

std::string_view Message::kind_name() const {
  return kKindNames[index()];
}

bool Message::needs_session() const {
  return kNeedsSession[index()];
}

std::expected<void, CoreError> Message::validate() const {
  // The exact overloads win over the catch-all template. An overload declared below this point
  // would not be found, because the msg types live in a nested namespace, and its message would
  // pass unchecked.
  return visit([](const auto& variant) { return check(variant); });
}

void Message::write_json(std::string& out) const {
  visit([&out](const auto& variant) {
    using T = std::remove_cvref_t<decltype(variant)>;
    // No comma is written after the tag, so the separator before the first field is left to
    // write_json_fields.
    out += "{\"t\":\"";
    out += T::kWireName;
    out += '"';
    write_json_fields(out, variant, true);
    out += '}';
  });
}

std::string Message::to_json() const {
  std::string out;
  // A starting capacity, not a limit: longer messages make the string grow.
  out.reserve(128);
  write_json(out);
  return out;
}

std::optional<std::size_t> Message::index_of_wire_name(std::string_view name) {
  for (std::size_t i = 0; i < kWireNames.size(); ++i) {
    if (kWireNames[i] == name) return i;
  }
  return std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const Message& message) {
  return out << message.wire_name() << ' ' << message.to_json();
}

std::ostream& msg::operator<<(std::ostream& out, const MouseMotion& motion) {
  // Wraps a copy of the sample in a temporary Message, so both print the same text.
  return out << Message(motion);
}

}  // namespace brindlepot::core
