#include "app/interface/keyboard_editor/keyboard_editor.h"

#include <utility>

namespace brindlepot::app {
namespace {

constexpr std::size_t kSlots = core::KeyboardProfile::kSlotCount;

}  // namespace

core::KeyCode default_trigger(std::size_t slot) {
  return core::KeyboardProfile::default_slots()[slot % kSlots].trigger;
}

bool is_learned(const core::KeyboardProfile& profile, std::size_t slot) {
  return profile.slots[slot].trigger != default_trigger(slot);
}

void KeyboardEditor::open_with(const core::KeyboardProfile& own, std::optional<core::KeyboardProfile> other,
                               std::string this_name, std::string other_name) {
  learning.reset();
  this_label = std::move(this_name);
  other_label = std::move(other_name);
  status.reset();
  last_key.reset();
  detect_until.reset();
  selected = 0;
  working = own;
  this_profile = own;
  peer_profile_current = other.has_value();
  other_profile = std::move(other);
  open = true;
  editing_other = false;
  detection_rearm = false;
}

void KeyboardEditor::switch_keyboard(bool show_other) {
  if (show_other == editing_other) return;
  if (editing_other) {
    if (other_profile) *other_profile = working;
  } else {
    this_profile = working;
  }
  editing_other = show_other;
  if (!editing_other) {
    working = this_profile;
  } else if (other_profile) {
    working = *other_profile;
  }
  selected = 0;
  learning.reset();
  detect_until.reset();
  last_key.reset();
  status.reset();
}

bool KeyboardEditor::wants_key_detection(core::Instant now) const {
  return open && (learning.has_value() || (detect_until && now < *detect_until));
}

void KeyboardEditor::assign_trigger(std::size_t slot, core::KeyCode key) {
  if (slot >= kSlots) return;
  for (std::size_t other = 0; other < kSlots; ++other) {
    if (other != slot && working.slots[other].trigger.variant() == key.variant()) {
      working.slots[other].trigger = default_trigger(other);
    }
  }
  working.slots[slot].trigger = key;
}

void KeyboardEditor::apply_detected_key(core::KeyCode key, core::Instant now) {
  if (!open) return;
  if (key.is_unknown()) {
    last_key = key;
    return;
  }
  if (!core::is_allowed_trigger(key)) return;
  last_key = key;
  if (learning) {
    const std::size_t slot = *learning;
    assign_trigger(slot, key);
    detection_rearm = true;
    if (slot + 1 >= kSlots) {
      learning.reset();
      status = "All 12 keys learned. Drop actions onto them, then save.";
    } else {
      learning = slot + 1;
      selected = slot + 1;
    }
    return;
  }
  const std::optional<core::Instant> deadline = std::exchange(detect_until, std::nullopt);
  if (deadline && now < *deadline) assign_trigger(selected, key);
}

void KeyboardEditor::accept_own_profile(const core::KeyboardProfile& profile) {
  this_profile = profile;
  if (!editing_other) working = profile;
}

void KeyboardEditor::accept_peer_profile(const std::optional<core::KeyboardProfile>& profile) {
  if (!profile) {
    peer_profile_current = false;
    return;
  }
  peer_profile_current = true;
  if (open && editing_other) {
    // The user's unsaved edits of the other keyboard win over a later report.
    if (!other_profile) {
      other_profile = *profile;
      working = *profile;
    }
    return;
  }
  other_profile = *profile;
}

void KeyboardEditor::use_defaults() {
  working = core::KeyboardProfile{};
  detect_until.reset();
  learning.reset();
}

void KeyboardEditor::start_learning() {
  learning = 0;
  selected = 0;
  detect_until.reset();
  status.reset();
}

void KeyboardEditor::skip_learning_key() {
  if (!learning) return;
  if (*learning + 1 < kSlots) {
    learning = *learning + 1;
    selected = *learning;
  } else {
    learning.reset();
  }
}

void KeyboardEditor::start_detection(core::Instant now) {
  detect_until = now + kSingleKeyDetection;
  last_key.reset();
}

void KeyboardEditor::move_action(std::size_t from, std::size_t to) {
  if (from >= kSlots || to >= kSlots || from == to) return;
  std::swap(working.slots[from].action, working.slots[to].action);
  selected = to;
  detect_until.reset();
  working.enabled = true;
}

void KeyboardEditor::set_action(std::size_t slot, core::KeyboardAction action) {
  if (slot >= kSlots) return;
  working.slots[slot].action = action;
  selected = slot;
  detect_until.reset();
  working.enabled = true;
}

void KeyboardEditor::clear_action(std::size_t slot) {
  if (slot >= kSlots) return;
  working.slots[slot].action.reset();
  selected = slot;
}

void KeyboardEditor::select(std::size_t slot) {
  if (slot >= kSlots) return;
  selected = slot;
  detect_until.reset();
}

bool KeyboardEditor::can_save() const {
  if (!working.validate()) return false;
  return !editing_other || (peer_profile_current && other_profile.has_value());
}

}  // namespace brindlepot::app
