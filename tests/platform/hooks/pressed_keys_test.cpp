#include "platform/hooks/pressed_keys.h"

#include <gtest/gtest.h>

namespace brindlepot::platform {
namespace {

using core::KeyCode;

TEST(PressedKeys, TellsRepeatsFromFreshPressesKeyByKey) {
  PressedKeys pressed;
  const KeyCode wide = KeyCode::unknown(0x1234);
  for (KeyCode key : {KeyCode(KeyCode::A), KeyCode::unknown(0x10), wide}) {
    SCOPED_TRACE(key.debug());
    EXPECT_FALSE(pressed.is_repeat(key));
    pressed.track(key, true);
    EXPECT_TRUE(pressed.is_repeat(key));
  }
  // Unknown keys are told apart by their code, and from the plain Unknown.
  EXPECT_FALSE(pressed.is_repeat(KeyCode::unknown(0x11)));
  EXPECT_FALSE(pressed.is_repeat(KeyCode::Unknown));
  EXPECT_FALSE(pressed.is_repeat(KeyCode::unknown(0x1235)));
  EXPECT_EQ(pressed.keys(), (std::set<KeyCode>{KeyCode::A, KeyCode::unknown(0x10), wide}));

  pressed.track(wide, false);
  pressed.track(KeyCode::A, false);
  EXPECT_FALSE(pressed.is_repeat(wide));
  EXPECT_FALSE(pressed.is_repeat(KeyCode::A));
  pressed.clear();
  EXPECT_TRUE(pressed.keys().empty());
}

TEST(PressedKeys, WideUnknownCodesBeyondTheSlotsAreNotTracked) {
  PressedKeys pressed;
  for (std::uint32_t i = 0; i < PressedKeys::kWideUnknownSlots; ++i) pressed.track(KeyCode::unknown(0x1000 + i), true);
  const KeyCode extra = KeyCode::unknown(0x2000);
  pressed.track(extra, true);
  EXPECT_FALSE(pressed.is_repeat(extra));
  // Releasing one frees its slot for the next.
  pressed.track(KeyCode::unknown(0x1000), false);
  pressed.track(extra, true);
  EXPECT_TRUE(pressed.is_repeat(extra));
  EXPECT_EQ(pressed.keys().size(), PressedKeys::kWideUnknownSlots);
}

}  // namespace
}  // namespace brindlepot::platform
