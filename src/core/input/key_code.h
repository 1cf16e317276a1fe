#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "core/base/named_choice.h"

// Every key that the program stores, sends or shows, in the fixed order that both computers
// share: the index of a key is its position here, and the names are its text form on the wire
// and in the settings file. One list drives the enum and the names so the two cannot drift.
#define BRINDLEPOT_KEY_CODES(KEY)                                                                   \
  KEY(A) KEY(B) KEY(C) KEY(D) KEY(E) KEY(F) KEY(G) KEY(H) KEY(I) KEY(J) KEY(K) KEY(L) KEY(M) KEY(N) \
  KEY(O) KEY(P) KEY(Q) KEY(R) KEY(S) KEY(T) KEY(U) KEY(V) KEY(W) KEY(X) KEY(Y) KEY(Z) KEY(Digit0)   \
  KEY(Digit1) KEY(Digit2) KEY(Digit3) KEY(Digit4) KEY(Digit5) KEY(Digit6) KEY(Digit7) KEY(Digit8)   \
  KEY(Digit9) KEY(Minus) KEY(Equal) KEY(BracketLeft) KEY(BracketRight) KEY(Backslash)               \
  KEY(Semicolon) KEY(Quote) KEY(Backquote) KEY(Comma) KEY(Period) KEY(Slash) KEY(Space) KEY(Tab)    \
  KEY(Enter) KEY(Backspace) KEY(Delete) KEY(Insert) KEY(Escape) KEY(Home) KEY(End) KEY(PageUp)      \
  KEY(PageDown) KEY(ArrowUp) KEY(ArrowDown) KEY(ArrowLeft) KEY(ArrowRight) KEY(CapsLock)            \
  KEY(NumLock) KEY(ScrollLock) KEY(PrintScreen) KEY(Pause) KEY(ContextMenu) KEY(VolumeUp)           \
  KEY(VolumeDown) KEY(VolumeMute) KEY(MediaPlayPause) KEY(MediaNext) KEY(MediaPrevious)             \
  KEY(LaunchCalculator) KEY(BrightnessUp) KEY(BrightnessDown) KEY(MissionControl) KEY(Launchpad)    \
  KEY(Search) KEY(Dictation) KEY(DoNotDisturb) KEY(F1) KEY(F2) KEY(F3) KEY(F4) KEY(F5) KEY(F6)      \
  KEY(F7) KEY(F8) KEY(F9) KEY(F10) KEY(F11) KEY(F12) KEY(F13) KEY(F14) KEY(F15) KEY(F16) KEY(F17)   \
  KEY(F18) KEY(F19) KEY(F20) KEY(Numpad0) KEY(Numpad1) KEY(Numpad2) KEY(Numpad3) KEY(Numpad4)       \
  KEY(Numpad5) KEY(Numpad6) KEY(Numpad7) KEY(Numpad8) KEY(Numpad9) KEY(NumpadAdd)                   \
  KEY(NumpadSubtract) KEY(NumpadMultiply) KEY(NumpadDivide) KEY(NumpadDecimal) KEY(NumpadEnter)     \
  KEY(ShiftLeft) KEY(ShiftRight) KEY(ControlLeft) KEY(ControlRight) KEY(AltLeft) KEY(AltRight)      \
  KEY(MetaLeft) KEY(MetaRight) KEY(Unknown)

namespace brindlepot::core {

// A physical key, independent of the platform: one of 126 named keys, or Unknown carrying the
// platform's raw 32-bit code of a key without a name. Ordered by variant, Unknown keys among
// themselves by code, so a KeyCode can key a std::map.
class KeyCode {
 public:
#define BRINDLEPOT_KEY_ENUMERATOR(name) name,
  // Unscoped so that `KeyCode::F5` names the key; converts to a KeyCode implicitly.
  enum Variant : std::uint8_t { BRINDLEPOT_KEY_CODES(BRINDLEPOT_KEY_ENUMERATOR) };
#undef BRINDLEPOT_KEY_ENUMERATOR

  static constexpr std::size_t kVariantCount = static_cast<std::size_t>(Unknown) + 1;

  // A named key; `Unknown` given this way carries the code 0.
  constexpr KeyCode(Variant variant) noexcept : variant_(variant) {}  // NOLINT(google-explicit-constructor)
  static constexpr KeyCode unknown(std::uint32_t code) noexcept { return KeyCode(Unknown, code); }

  constexpr Variant variant() const noexcept { return variant_; }
  constexpr std::size_t index() const noexcept { return variant_; }
  constexpr bool is_unknown() const noexcept { return variant_ == Unknown; }
  // The raw platform code of Unknown; 0 for every named key.
  constexpr std::uint32_t raw_code() const noexcept { return code_; }

  // The variant's name: "F5", "Unknown", …
  std::string_view name() const;
  // "F5"; "Unknown(65)" for Unknown with the code 65.
  std::string debug() const;

  // Lookups of the variant alone (the code of Unknown is read by the caller). Failures are
  // ReadFailures with the readers' texts.
  static std::span<const std::string_view> variant_names();
  static ReadResult<Variant> variant_from_name(std::string_view name);
  static ReadResult<Variant> variant_from_bytes(std::span<const std::uint8_t> bytes);
  static ReadResult<Variant> variant_from_index(std::uint64_t index);

  friend constexpr bool operator==(const KeyCode&, const KeyCode&) = default;
  friend constexpr std::strong_ordering operator<=>(const KeyCode& a, const KeyCode& b) {
    if (a.variant_ != b.variant_) return a.variant_ <=> b.variant_;
    return a.code_ <=> b.code_;
  }

 private:
  constexpr KeyCode(Variant variant, std::uint32_t code) noexcept : variant_(variant), code_(code) {}

  Variant variant_;
  std::uint32_t code_ = 0;  // always 0 unless variant_ is Unknown
};

template <>
struct ChoiceNames<KeyCode::Variant> {
#define BRINDLEPOT_KEY_NAME(name) #name,
  static constexpr std::array<std::string_view, KeyCode::kVariantCount> kNames{
      BRINDLEPOT_KEY_CODES(BRINDLEPOT_KEY_NAME)};
#undef BRINDLEPOT_KEY_NAME
};

// The text under which the shortcut editor shows a trigger key: a label of its own for the
// print-screen and media keys ("Mute key"), the code for Unknown ("Unknown(255)"), else the name.
std::string key_label(KeyCode key);

// Compact JSON: "F5", or {"Unknown":65}.
void serialize_json(std::string& out, KeyCode key);

std::ostream& operator<<(std::ostream& out, KeyCode key);

}  // namespace brindlepot::core
