#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>

#include "core/input/key_code.h"

namespace brindlepot::platform {

// The keys held on the local keyboard, for telling a fresh press from an auto-repeat. Locked
// for one lookup or change at a time; the hook thread and the runtime thread both touch it.
// Fixed storage: the hooks track every press, and must not allocate while Windows waits on them.
class PressedKeys {
 public:
  // Unknown keys with codes of 256 and above (no Windows virtual key has one) are held in a few
  // slots; a press beyond them is not tracked, so its repeats read as fresh presses.
  static constexpr std::size_t kWideUnknownSlots = 16;

  // Whether a press of `key` repeats one already down; ask before track().
  bool is_repeat(core::KeyCode key) const;
  void track(core::KeyCode key, bool pressed);
  void clear();
  std::set<core::KeyCode> keys() const;

 private:
  static constexpr std::uint32_t kNarrowCodes = 256;

  bool contains(core::KeyCode key) const;

  mutable std::mutex mutex_;
  std::bitset<core::KeyCode::kVariantCount> named_;
  std::bitset<kNarrowCodes> unknown_;
  std::array<std::uint32_t, kWideUnknownSlots> wide_unknown_{};
  std::size_t wide_count_ = 0;
};

}  // namespace brindlepot::platform
