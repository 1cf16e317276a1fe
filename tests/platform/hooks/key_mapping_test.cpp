#include <gtest/gtest.h>

#include <set>

#include "platform/hooks/key_mapping.h"

namespace brindlepot::platform {
namespace {

using core::KeyCode;

TEST(KeyMapping, EveryMappedKeyTranslatesBackToItself) {
  const std::set<KeyCode> unmapped{KeyCode::BrightnessUp, KeyCode::BrightnessDown, KeyCode::MissionControl,
                                   KeyCode::Launchpad,    KeyCode::Search,         KeyCode::Dictation,
                                   KeyCode::DoNotDisturb, KeyCode::Unknown};
  for (std::size_t i = 0; i < KeyCode::kVariantCount; ++i) {
    const KeyCode key = static_cast<KeyCode::Variant>(i);
    const auto vk = key_to_virtual_key(key);
    if (unmapped.contains(key)) {
      EXPECT_FALSE(vk) << key.debug();
      continue;
    }
    ASSERT_TRUE(vk) << key.debug();
    EXPECT_EQ(virtual_key_to_key(vk->code, vk->extended), key) << key.debug();
  }
  EXPECT_FALSE(key_to_virtual_key(KeyCode::unknown(0x41)));
}

TEST(KeyMapping, TableRowsAndRanges) {
  struct Case {
    KeyCode key;
    VirtualKey vk;
  };
  const Case cases[] = {
      {KeyCode::A, {0x41, false}},          {KeyCode::Z, {0x5A, false}},
      {KeyCode::Digit0, {0x30, false}},     {KeyCode::Numpad9, {0x69, false}},
      {KeyCode::F1, {0x70, false}},         {KeyCode::F20, {0x83, false}},
      {KeyCode::Minus, {0xBD, false}},      {KeyCode::Backquote, {0xC0, false}},
      {KeyCode::Delete, {0x2E, true}},      {KeyCode::PrintScreen, {0x2C, true}},
      {KeyCode::NumpadEnter, {0x0D, true}}, {KeyCode::Enter, {0x0D, false}},
      {KeyCode::NumpadDivide, {0x6F, true}}, {KeyCode::LaunchCalculator, {0xB7, true}},
      {KeyCode::ControlRight, {0xA3, true}}, {KeyCode::AltLeft, {0xA4, false}},
      {KeyCode::MetaLeft, {0x5B, true}},    {KeyCode::ShiftRight, {0xA1, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(key_to_virtual_key(c.key), c.vk) << c.key.debug();
}

TEST(KeyMapping, CapturedVirtualKeys) {
  struct Case {
    std::uint32_t vk;
    bool extended;
    KeyCode key;
  };
  const Case cases[] = {
      {0x0D, true, KeyCode::NumpadEnter},    {0x0D, false, KeyCode::Enter},
      {0x2E, false, KeyCode::Delete},        {0x24, false, KeyCode::Home},
      {0xA3, false, KeyCode::ControlRight},  {0xAA, false, KeyCode::Search},
      {0x10, false, KeyCode::unknown(0x10)}, {0x10, true, KeyCode::unknown(0x10)},
      {0x11, false, KeyCode::unknown(0x11)}, {0x12, true, KeyCode::unknown(0x12)},
      {0x84, false, KeyCode::unknown(0x84)}, {0x00, false, KeyCode::unknown(0)},
      {0x6C, false, KeyCode::unknown(0x6C)},
  };
  for (const Case& c : cases) EXPECT_EQ(virtual_key_to_key(c.vk, c.extended), c.key) << c.vk;
}

TEST(KeyMapping, ModifierBitsShareOneBitPerSide) {
  EXPECT_EQ(modifier_bit(KeyCode::ShiftLeft), 1);
  EXPECT_EQ(modifier_bit(KeyCode::ShiftRight), 1);
  EXPECT_EQ(modifier_bit(KeyCode::ControlRight), 2);
  EXPECT_EQ(modifier_bit(KeyCode::AltRight), 4);
  EXPECT_EQ(modifier_bit(KeyCode::MetaLeft), 8);
  EXPECT_EQ(modifier_bit(KeyCode::CapsLock), 0);
  // Releasing either side clears the shared bit.
  core::ModifierSet mods = apply_modifier(0, KeyCode::ShiftLeft, true);
  mods = apply_modifier(mods, KeyCode::ShiftRight, true);
  mods = apply_modifier(mods, KeyCode::ShiftRight, false);
  EXPECT_EQ(mods, 0);
}

TEST(KeyMapping, RawInputResolvesTheSides) {
  EXPECT_EQ(resolve_raw_virtual_key(kVkShift, 0x36, false), kVkRShift);
  EXPECT_EQ(resolve_raw_virtual_key(kVkShift, 0x2A, true), kVkLShift);
  EXPECT_EQ(resolve_raw_virtual_key(kVkControl, 0x1D, true), kVkRControl);
  EXPECT_EQ(resolve_raw_virtual_key(kVkControl, 0x1D, false), kVkLControl);
  EXPECT_EQ(resolve_raw_virtual_key(kVkMenu, 0x38, true), kVkRMenu);
  EXPECT_EQ(resolve_raw_virtual_key(kVkMenu, 0x38, false), kVkLMenu);
  EXPECT_EQ(resolve_raw_virtual_key(0x41, 0x1E, false), 0x41U);
  EXPECT_FALSE(resolve_raw_virtual_key(0x00, 0, false));
  EXPECT_FALSE(resolve_raw_virtual_key(0xFF, 0, false));
}

}  // namespace
}  // namespace brindlepot::platform
