#pragma once

// The keyboard-shortcut editor: the state behind the "Make your keyboard feel at home" window,
// where the user sets up the twelve shortcut slots of either computer's keyboard. It writes no
// settings file and sends no command: the drawing step applies what a saving frame returns,
// forwards detected keys and keeps the runtime's key detection in step with
// `wants_key_detection`.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/input/key_code.h"
#include "core/input/keyboard_profile.h"

namespace brindlepot::app {

class Ui;

enum class KeyboardTarget : std::uint8_t { ThisComputer, OtherComputer };

// What a frame that saved returns.
struct EditorSave {
  KeyboardTarget target = KeyboardTarget::ThisComputer;
  core::KeyboardProfile profile;
  bool operator==(const EditorSave&) const = default;
};

// How long "Detect this key" listens.
inline constexpr std::chrono::seconds kSingleKeyDetection{10};

struct KeyboardEditor {
  // The slot whose key the learning sequence asks for next.
  std::optional<std::size_t> learning;
  std::string this_label = "PC";
  std::string other_label = "other computer";
  std::optional<std::string> status;
  // The last key the runtime reported while the editor was open (Unknown keeps its raw code).
  std::optional<core::KeyCode> last_key;
  std::optional<core::Instant> detect_until;
  std::size_t selected = 0;
  // The shown keyboard's profile; the other keyboard's is parked in this_profile/other_profile.
  core::KeyboardProfile working;
  core::KeyboardProfile this_profile;
  std::optional<core::KeyboardProfile> other_profile;
  bool open = false;
  bool peer_profile_current = false;
  bool editing_other = false;
  bool detection_reported = false;
  bool detection_rearm = false;

  void open_with(const core::KeyboardProfile& own, std::optional<core::KeyboardProfile> other, std::string this_name,
                 std::string other_name);
  // Parks the shown keyboard's profile, loads the other one and resets the selection, learning,
  // detection, the live key and the status. Nothing when that keyboard is shown already.
  void switch_keyboard(bool show_other);

  // Draws the window while open; at most one save request per frame.
  std::optional<EditorSave> show_window(Ui& ui, bool runtime_present, core::Instant now);

  bool wants_key_detection(core::Instant now) const;
  // A key the runtime detected (Unknown with its raw code).
  void apply_detected_key(core::KeyCode key, core::Instant now);
  // Slot `slot` listens for `key`; any other slot listening for the same key returns to its
  // default F-key. Actions stay.
  void assign_trigger(std::size_t slot, core::KeyCode key);

  // The other computer changed this computer's shortcuts.
  void accept_own_profile(const core::KeyboardProfile& profile);
  // The other computer's current profile, or none when no current report exists.
  void accept_peer_profile(const std::optional<core::KeyboardProfile>& profile);

  // Operations of the page's buttons and drags.
  void use_defaults();
  void start_learning();
  void skip_learning_key();
  void start_detection(core::Instant now);
  // Moves or swaps the actions of two slots, as dragging one key onto another does.
  void move_action(std::size_t from, std::size_t to);
  void set_action(std::size_t slot, core::KeyboardAction action);
  void clear_action(std::size_t slot);
  void select(std::size_t slot);

  // Saving is offered: a valid profile of this keyboard, or of the other one while its profile
  // is known and current.
  bool can_save() const;
};

// The window's width and height limit on a screen of `screen` points.
struct EditorWindowSize {
  float width = 0;
  float max_height = 0;
  // The page's scroll area is at most this high.
  float page_height = 0;
};
EditorWindowSize editor_window_size(float screen_width, float screen_height);

// The trigger slot `slot` listens for when nothing was learned: F1 for slot 0, …
core::KeyCode default_trigger(std::size_t slot);
// The slot listens for something other than its default F-key.
bool is_learned(const core::KeyboardProfile& profile, std::size_t slot);

}  // namespace brindlepot::app
