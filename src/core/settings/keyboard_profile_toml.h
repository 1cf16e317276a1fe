#pragma once

// The settings-file forms of the key vocabulary and of the keyboard-shortcut profile: the
// `keyboard` table with its twelve `[[keyboard.slots]]`.

#include <toml++/toml.h>

#include "core/input/keyboard_profile.h"
#include "core/base/read_failure.h"
#include "core/settings/toml_document_writer.h"

namespace brindlepot::core {

namespace toml_read {

// A slot's trigger: the key's name as a string, or a table whose one entry is the name with an
// empty table or array (for Unknown, the raw code as an integer). The bare string "Unknown"
// fails with "invalid type: unit variant, expected newtype variant"; a code outside u32 with
// the u32 texts; the other failures are those of a named choice.
ReadResult<KeyCode> key_code(const toml::node& node);

// A named choice among the eighteen action names.
ReadResult<KeyboardAction> keyboard_action(const toml::node& node);

// A table with `trigger` (required) and `action` (optional), or the array [trigger, action].
ReadResult<KeySlot> key_slot(const toml::node& node);

// A table with `enabled` and `slots` (an array of exactly twelve slots), either of which may be
// left out and then keeps the default profile's value; or the array [enabled, slots].
ReadResult<KeyboardProfile> keyboard_profile(const toml::node& node);

}  // namespace toml_read

namespace toml_write {

// The `[keyboard]` section and one `[[keyboard.slots]]` section per slot; a trigger that is an
// Unknown key code gets a `[keyboard.slots.trigger]` section of its own after its slot's.
void keyboard_profile(Document& document, const KeyboardProfile& profile);

}  // namespace toml_write

}  // namespace brindlepot::core
