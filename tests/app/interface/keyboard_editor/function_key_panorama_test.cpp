/*
 * Pins the numbers and rules the keyboard editor's painting works from: where keys and chips go,
 * which colour and label a state gets, and what text a pressed key produces. The functions under
 * test take plain values and return rects, colours, strings or a Painting, so no window or frame
 * is needed. A Painting is checked by index into its shapes and texts, which makes the paint order
 * part of what is tested. Slots count from 0 while labels count from 1, so slot 2 reads F3.
 */
#include "app/interface/keyboard_editor/function_key_panorama.h"

#include <gtest/gtest.h>

#include <variant>

#include "app/interface/keyboard_editor/action_palette.h"
#include "app/interface/keyboard_editor/action_table.h"
#include "app/interface/keyboard_editor/key_learning.h"
#include "platform/hooks/keyboard_actions.h"

namespace brindlepot::app {
namespace {

using core::KeyboardAction;
using core::KeyboardProfile;
using core::KeyCode;

TEST(FunctionKeyPanorama, NeverNarrowerThan540AndItsKeysFillTheRow) {
  EXPECT_FLOAT_EQ(panorama_width(539), 540);
  EXPECT_FLOAT_EQ(panorama_width(0), 540);
  EXPECT_FLOAT_EQ(panorama_width(700), 700);

  for (const float width : {540.0f, 777.0f}) {
    const Point origin{10, 20};
    // 151 is what the row spends outside its keys: 60 on the left, 12 on the right, 11 gaps of 5,
    // and 12 extra at each of the 2 group breaks. At width 540 a key is 389 / 12, about 32.4 wide.
    const float key = (width - 151) / 12;
    for (std::size_t slot = 0; slot < 12; ++slot) {
      EXPECT_NEAR(slot_key_rect(origin, width, slot).width(), key, 1e-3);
      EXPECT_FLOAT_EQ(slot_key_rect(origin, width, slot).height(), 46);
    }
    EXPECT_FLOAT_EQ(slot_key_rect(origin, width, 0).min.x, origin.x + 60);
    // Three groups of four with 12 extra points between groups; the row ends 12 before the edge.
    EXPECT_NEAR(slot_key_rect(origin, width, 4).min.x - slot_key_rect(origin, width, 3).max.x, 17, 1e-3);
    EXPECT_NEAR(slot_key_rect(origin, width, 2).min.x - slot_key_rect(origin, width, 1).max.x, 5, 1e-3);
    EXPECT_NEAR(slot_key_rect(origin, width, 11).max.x, origin.x + width - 12, 1e-3);
  }
}

TEST(FunctionKeyPanorama, EveryDecorativeRowSpansFifteenUnits) {
  const float width = 600;
  const float unit = (width - 20) / 15;
  const std::vector<PlainKey> keys = plain_keys({0, 0}, width);
  // The keys come as one flat list: index 0 stands alone, then the rows take 1 to 14, 15 to 28 and
  // 29 to 41. Indexes 14, 28 and 41 below are therefore the row ends, all at 12 + 580 - 4 = 588
  // for this width.
  ASSERT_EQ(keys.size(), 1u + 14 + 14 + 13);
  EXPECT_EQ(keys[0].rect, (Rect{{12, 16}, {44, 62}}));
  // The last key of each row ends 4 short of 15 units from the row's start.
  EXPECT_NEAR(keys[14].rect.max.x, 12 + 15 * unit - 4, 1e-3);
  EXPECT_NEAR(keys[28].rect.max.x, 12 + 15 * unit - 4, 1e-3);
  EXPECT_NEAR(keys[41].rect.max.x, 12 + 15 * unit - 4, 1e-3);
  EXPECT_EQ(keys[15].shade, 1);
  EXPECT_FLOAT_EQ(keys[29].rect.min.y, 82 + 2 * 37);
}

TEST(FunctionKeyPanorama, OnlySlotsWithActionsSharingATriggerConflict) {
  KeyboardProfile profile;
  profile.slots[0] = {KeyCode::VolumeUp, KeyboardAction::VolumeUp};
  profile.slots[5] = {KeyCode::VolumeUp, KeyboardAction::Mute};
  // Same trigger but no action, so there is nothing for the other two slots to clash with here.
  profile.slots[7] = {KeyCode::VolumeUp, std::nullopt};
  profile.slots[8] = {KeyCode::unknown(40), KeyboardAction::Calculator};
  profile.slots[9] = {KeyCode::unknown(41), KeyboardAction::ShowDesktop};
  EXPECT_TRUE(slot_in_conflict(profile, 0));
  EXPECT_TRUE(slot_in_conflict(profile, 5));
  EXPECT_FALSE(slot_in_conflict(profile, 7));
  EXPECT_FALSE(slot_in_conflict(profile, 8));  // unknown keys differ by their code
  profile.slots[9].trigger = KeyCode::unknown(40);
  EXPECT_TRUE(slot_in_conflict(profile, 8));

  // This look is in three states at once, and each step drops the strongest: a conflict beats
  // learning, and learning beats having an action.
  SlotLook look;
  look.action = KeyboardAction::Mute;
  look.conflict = true;
  look.being_learned = true;
  EXPECT_EQ(slot_state_colour(look), kEditorAmber);
  look.conflict = false;
  EXPECT_EQ(slot_state_colour(look), kEditorBlue);
  look.being_learned = false;
  EXPECT_EQ(slot_state_colour(look), kEditorMint);
}

TEST(FunctionKeyPanorama, TheSlotBeingLearnedPulses) {
  SlotLook look;
  look.being_learned = true;
  look.time_s = 0;
  // This is 0.725, midway between 0.45 and the peak of 1 checked next.
  EXPECT_FLOAT_EQ(slot_intensity(look), 0.5f * 0.55f + 0.45f);
  look.time_s = 3.14159265 / 8;  // sin(4t) = 1
  EXPECT_NEAR(slot_intensity(look), 1.0f, 1e-5);
  look.being_learned = false;
  EXPECT_FLOAT_EQ(slot_intensity(look), 1);
}

TEST(FunctionKeyPanorama, AKeyShowsItsActionLearnedDotAndSelection) {
  const Rect key{{0, 0}, {40, 46}};
  SlotLook plain;
  plain.slot = 2;
  const Painting bare = paint_slot_key(key, plain);
  EXPECT_EQ(bare.shapes.size(), 2u);  // shadow, face with its outline
  ASSERT_EQ(bare.texts.size(), 1u);
  EXPECT_EQ(bare.texts[0].text, "F3");
  EXPECT_EQ(bare.texts[0].placement, TextPlacement::Centre);

  SlotLook assigned = plain;
  assigned.action = KeyboardAction::Dictate;
  assigned.learned = true;
  assigned.selected = true;
  const Painting painting = paint_slot_key(key, assigned);
  // Three rings and the outline, the dot, the underline.
  ASSERT_EQ(painting.shapes.size(), 2u + 4 + 1 + 1);
  // Shapes are read by index: 0 and 1 are the shadow and face, 2 to 5 the rings with the outline
  // last, 6 the dot and 7 the underline. A shape added earlier in the paint order shifts the
  // indexes after it.
  EXPECT_EQ(std::get<RoundedRect>(painting.shapes[5]).stroke, opaque(kEditorMint));
  // The dot sits 6 in from the right and top edges of the 40 wide key; the underline starts 6
  // below the bottom edge at 46.
  EXPECT_EQ(std::get<FilledCircle>(painting.shapes[6]).centre, (Point{34, 6}));
  EXPECT_EQ(std::get<Polyline>(painting.shapes[7]).points.front(), (Point{15, 52}));
  ASSERT_EQ(painting.texts.size(), 2u);
  // The second text takes Dictate's own colour, although the outline uses the state colour.
  EXPECT_EQ(painting.texts[1].colour, kDictateOrange);

  SlotLook conflicting = assigned;
  conflicting.action = KeyboardAction::Mute;
  conflicting.conflict = true;
  EXPECT_EQ(std::get<RoundedRect>(paint_slot_key(key, conflicting).shapes[5]).stroke, opaque(kEditorAmber));
}

TEST(ActionPalette, ColumnsFollowTheWidth) {
  struct Case {
    float width;
    std::size_t columns;
  };
  // The cases fit (width + 8) / 112 rounded down and held between 2 and 6, that is chips of 104
  // with gaps of 8. At 327.9 the quotient is just under 3, at 328 it is exactly 3, and 664 gives
  // exactly 6.
  for (const Case c :
       {Case{0, 2}, Case{200, 2}, Case{327.9f, 2}, Case{328, 3}, Case{663, 5}, Case{664, 6}, Case{2000, 6}}) {
    EXPECT_EQ(palette_columns(c.width), c.columns) << c.width;
  }
  EXPECT_FLOAT_EQ(chip_width(328, 3), (328 - 16) / 3.0f);
}

TEST(ActionPalette, ChipsFillRowsLeftToRight) {
  const Point origin{10, 20};
  EXPECT_EQ(chip_rect(origin, 328, 0), (Rect{{10, 20}, {10 + 104, 88}}));
  // With three columns, index 3 wraps to the second row, one chip height of 68 plus the gap of 8
  // further down.
  EXPECT_EQ(chip_rect(origin, 328, 3).min, (Point{10, 20 + 76}));
  EXPECT_FLOAT_EQ(chip_rect(origin, 328, 2).min.x, 10 + 2 * 112);
}

TEST(ActionPalette, AChipDimsWithItsOpacityAndShowsSelection) {
  const Rect rect{{0, 0}, {100, 68}};
  const Painting chip = paint_action_chip(rect, KeyboardAction::Mute, {28, 46, 61}, true, 0.35f);
  ASSERT_EQ(chip.shapes.size(), 1u);
  const RoundedRect& body = std::get<RoundedRect>(chip.shapes[0]);
  // Opacity is a fraction while alpha runs to 255, so 0.35 is passed on as 89.25.
  EXPECT_EQ(body.fill, with_alpha({28, 46, 61}, 0.35f * 255));
  EXPECT_FLOAT_EQ(body.stroke_width, 1.3f);
  ASSERT_EQ(chip.texts.size(), 2u);
  EXPECT_EQ(chip.texts[1].text, "Mute");
  EXPECT_FLOAT_EQ(chip.texts[1].wrap_width, 90);

  const Painting clear = drop_to_clear_painting(rect, 6);
  EXPECT_EQ(clear.texts[0].text, "Drop to clear F7");
  // The drop target reaches 4 beyond the given rect on each side.
  EXPECT_EQ(std::get<RoundedRect>(clear.shapes[0]).rect, (Rect{{-4, -4}, {104, 72}}));
}

TEST(ActionTable, NamesAreTheBackEndsLabelsAndEveryActionHasAGlyph) {
  EXPECT_EQ(action_name(std::nullopt), "Normal key");
  for (std::size_t index = 0; index < kActionCount; ++index) {
    const KeyboardAction action = action_at(index);
    EXPECT_EQ(action_name(action), platform::keyboard_action_label(action));
    // 0xE000 is where Unicode's private use area starts, the range icon fonts commonly use for
    // their symbols.
    EXPECT_GE(action_glyph(action), 0xE000u);
  }
  EXPECT_EQ(action_name(KeyboardAction::WindowOverview), "Task View / Mission Control");
  EXPECT_EQ(glyph_text(action_glyph(KeyboardAction::VolumeUp)), "\xEE\x91\x8A");  // U+E44A
}

TEST(LiveTest, SaysWhatAKeyWouldDo) {
  KeyboardProfile profile;
  profile.enabled = true;
  profile.slots[2] = {KeyCode::MediaNext, KeyboardAction::Dictate};
  profile.slots[4] = {KeyCode::VolumeUp, std::nullopt};
  struct Case {
    KeyCode key;
    const char* text;
  };
  // A position is named when a slot has the key as its trigger. Slot 1 still has its default F2,
  // but slot 2 now listens for MediaNext, so F3 belongs to no slot and gets no position.
  const std::vector<Case> cases = {
      {KeyCode::MediaNext, "Next track key (F3 position): Dictate on whichever screen has the pointer"},
      {KeyCode::VolumeUp, "Volume up key (F5 position): its usual action here, Volume up on the other computer"},
      {KeyCode::F2, "F2 (F2 position): a normal F-key on both computers"},
      {KeyCode::F3, "F3: a normal F-key on both computers"},
      {KeyCode::DoNotDisturb, "Do Not Disturb key: its usual action here, nothing on the other computer"},
      {KeyCode::unknown(183),
       "Unrecognized key (code 183) — Velnor can't use this key yet. Note the code so support can add it."},
  };
  for (const Case& c : cases) EXPECT_EQ(live_test_text(profile, c.key), c.text);

  // Switched off, the profile's Dictate no longer applies, yet the trigger still tells which
  // position the key is in.
  profile.enabled = false;
  EXPECT_EQ(live_test_text(profile, KeyCode::MediaNext),
            "Next track key (F3 position): its usual action here, Next track on the other computer");
}

}  // namespace
}  // namespace brindlepot::app
