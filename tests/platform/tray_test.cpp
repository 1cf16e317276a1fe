/*
 * Checks the parts of the tray that turn a status or a picture into plain values: label, disc
 * colour, menu, tooltip, icon bytes and error texts. A status is a small number, and it selects
 * the look that the menu, tooltip and icon are then expected to show. The slot test covers how a
 * status change is noticed and passed on through a callback.
 */
#include "platform/tray.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/tray_handle.h"

namespace brindlepot::platform {
namespace {

// Codes 0 to 4 have rows of their own. 200 stands for a code out of range and must get the look of
// 4, so an unknown status shows up as a problem.
TEST(TrayStatusTest, EachStatusHasItsLabelDiscAndToggle) {
  struct Row {
    TrayStatus status;
    std::string_view label;
    std::array<std::uint8_t, 3> disc;
    std::string_view toggle;
  };
  const std::vector<Row> rows = {
      {0, "Connected", {0x54, 0xE7, 0xB5}, "Pause sharing"},
      {1, "Looking for your other computer", {0xF6, 0xC4, 0x3B}, "Pause sharing"},
      {2, "Sharing paused", {0xF6, 0xC4, 0x3B}, "Resume sharing"},
      {3, "Sharing off", {0x9F, 0xAE, 0xC3}, "Resume sharing"},
      {4, "Needs attention", {0xF5, 0x65, 0x65}, "Resume sharing"},
      {200, "Needs attention", {0xF5, 0x65, 0x65}, "Resume sharing"},
  };
  for (const Row& row : rows) {
    // The cast makes the trace print a number; a byte-sized status would be streamed as a
    // character.
    SCOPED_TRACE(static_cast<int>(row.status));
    const TrayStatusLook& look = tray_status_look(row.status);
    EXPECT_EQ(look.label, row.label);
    EXPECT_EQ(look.disc_rgb, row.disc);
    EXPECT_EQ(look.toggle_label, row.toggle);
  }
  // The tray starts as "Sharing off" until it is told otherwise.
  EXPECT_EQ(kInitialTrayStatus, 3);
}

TEST(TrayMenuTest, TheMenuFollowsTheStatusAndItsIdsMapToCommands) {
  using Kind = TrayMenuItem::Kind;
  const std::vector<TrayMenuItem> menu = tray_menu(1);
  // Fatal on purpose: the loop below uses the menu's index on two lists of seven entries.
  ASSERT_EQ(menu.size(), 7u);
  const std::vector<std::pair<Kind, std::string_view>> expected = {{Kind::Label, "Looking for your other computer"},
                                                                   {Kind::Separator, ""},
                                                                   {Kind::Command, "Open Velnor"},
                                                                   {Kind::Command, "Pause sharing"},
                                                                   {Kind::Command, "Send feedback…"},
                                                                   {Kind::Separator, ""},
                                                                   {Kind::Command, "Quit Velnor"}};
  // Labels and separators carry 0, the same value a dismissed menu gives, so neither can be taken
  // for a command. The ids don't follow the order on screen: 104 stands above 103.
  const std::vector<std::uint16_t> ids = {0, 0, 101, 102, 104, 0, 103};
  for (std::size_t i = 0; i < menu.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(menu[i].kind, expected[i].first);
    EXPECT_EQ(menu[i].text, expected[i].second);
    EXPECT_EQ(menu[i].id, ids[i]);
  }
  // Entry 3 is the toggle, whose text changes with the status while its id and place stay.
  EXPECT_EQ(tray_menu(3)[3].text, "Resume sharing");
  EXPECT_EQ(tray_menu(0)[3].text, "Pause sharing");

  EXPECT_EQ(tray_menu_command(101), TrayCommand::Open);
  EXPECT_EQ(tray_menu_command(102), TrayCommand::TogglePause);
  EXPECT_EQ(tray_menu_command(104), TrayCommand::SendFeedback);
  EXPECT_EQ(tray_menu_command(103), TrayCommand::Quit);
  EXPECT_EQ(tray_menu_command(0), std::nullopt);  // the menu was dismissed
  EXPECT_EQ(tray_menu_command(105), std::nullopt);
}

TEST(TrayTooltipTest, TheTooltipNamesTheStatusInUtf16) {
  EXPECT_EQ(tray_tooltip(1), u"Velnor — Looking for your other computer");
  EXPECT_EQ(tray_tooltip(3), u"Velnor — Sharing off");
  // The limit counts UTF-16 units, which is what size() gives for this string; the loop covers
  // each defined status, so a longer label that breaks the limit is caught here.
  for (TrayStatus s = 0; s < kTrayStatusCount; ++s) EXPECT_LE(tray_tooltip(s).size(), kTrayTooltipUnits);
}

// Coordinates are stored in single bytes, so they identify a pixel only while both sides are at
// most 256. Alpha is 100 or 101, never 255, so no picture pixel can equal the opaque disc.
RgbaImage quadrant_image(std::uint32_t width, std::uint32_t height) {
  // Each pixel tells where it came from: red = column, green = row, blue 7, alpha 100 + column % 2.
  RgbaImage image{.width = width, .height = height, .pixels = {}};
  for (std::uint32_t r = 0; r < height; ++r) {
    for (std::uint32_t c = 0; c < width; ++c) {
      image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(r), 7,
                                               static_cast<std::uint8_t>(100 + c % 2)});
    }
  }
  return image;
}

TEST(TrayIconTest, TheIconIsTheScaledPictureInBgraWithTheStatusDisc) {
  // The sides differ on purpose: rows scale by 192/32 = 6 and columns by 48/32 = 1.5, so swapped
  // axes would give wrong values.
  const RgbaImage source = quadrant_image(48, 192);
  const auto icon = compose_tray_icon(source, 0);
  ASSERT_TRUE(icon);
  const auto pixel = [&](int r, int c) {
    // The icon is 32 pixels wide with four bytes each, stored row by row without padding.
    const std::uint8_t* p = icon->data() + (static_cast<std::size_t>(r) * 32 + static_cast<std::size_t>(c)) * 4;
    return std::array<std::uint8_t, 4>{p[0], p[1], p[2], p[3]};
  };
  // Nearest neighbour: row ⌊r·H/32⌋, column ⌊c·W/32⌋; stored B, G, R, A.
  EXPECT_EQ(pixel(0, 0), (std::array<std::uint8_t, 4>{7, 0, 0, 100}));
  EXPECT_EQ(pixel(0, 1), (std::array<std::uint8_t, 4>{7, 0, 1, 101}));
  // Row 3 × 6 = 18 is the green value, and column 5 × 1.5 = 7.5 is cut to 7, the red value; 7 is
  // odd, so alpha is 101.
  EXPECT_EQ(pixel(3, 5), (std::array<std::uint8_t, 4>{7, 18, 7, 101}));
  EXPECT_EQ(pixel(31, 0), (std::array<std::uint8_t, 4>{7, 186, 0, 100}));
  // Column 31 × 1.5 = 46.5 is cut to 46, which is even, hence alpha 100.
  EXPECT_EQ(pixel(0, 31), (std::array<std::uint8_t, 4>{7, 0, 46, 100}));
  // The disc, (r − 25)² + (c − 25)² < 37: opaque #54E7B5.
  const std::array<std::uint8_t, 4> disc{0xB5, 0xE7, 0x54, 255};
  EXPECT_EQ(pixel(25, 25), disc);
  EXPECT_EQ(pixel(25, 31), disc);  // 36 < 37
  EXPECT_EQ(pixel(19, 25), disc);
  EXPECT_NE(pixel(25, 18), disc);  // 49
  EXPECT_NE(pixel(30, 30), disc);  // 50
  EXPECT_NE(pixel(20, 21), disc);  // 25 + 16 = 41
  int inside = 0;
  for (int r = 0; r < 32; ++r) {
    for (int c = 0; c < 32; ++c) inside += pixel(r, c) == disc ? 1 : 0;
  }
  // The exact count catches a disc that is clipped, uneven or off by one at its edge, which the
  // few points above could miss.
  EXPECT_EQ(inside, 113);  // lattice points with d² < 37 around (25, 25), all inside the icon
  // Offset 2 is the red byte of the centre pixel, which for a paused status must be the red of its
  // own colour.
  EXPECT_EQ(compose_tray_icon(source, 2)->at((25 * 32 + 25) * 4 + 2), 0xF6);
}

TEST(TrayIconTest, APictureThatIsNotWellFormedGivesNoIcon) {
  RgbaImage short_pixels = quadrant_image(4, 4);
  // A 4 × 4 picture needs 64 bytes; 63 must be refused before scaling reads the last pixel.
  short_pixels.pixels.pop_back();
  EXPECT_FALSE(compose_tray_icon(short_pixels, 0));
  EXPECT_FALSE(compose_tray_icon(RgbaImage{}, 0));
  // Zero rows need zero bytes, so the length agrees here and the empty side itself has to be the
  // reason for refusal.
  EXPECT_FALSE(compose_tray_icon(RgbaImage{.width = 4, .height = 0, .pixels = {}}, 0));
  EXPECT_TRUE(compose_tray_icon(quadrant_image(1, 1), 4));  // smaller than the icon: stretched
}

// set returns whether the value changed and calls post just in that case, so repeating a status
// causes no extra work.
TEST(TrayStatusSlotTest, OnlyAChangeIsPassedOn) {
  TrayStatusSlot slot;
  EXPECT_EQ(slot.get(), 3);
  int posted = 0;
  const auto post = [&] { ++posted; };
  // The slot already holds 3 when it is built, so even the first call may be no change.
  EXPECT_FALSE(slot.set(3, post));
  EXPECT_TRUE(slot.set(1, post));
  EXPECT_FALSE(slot.set(1, post));
  EXPECT_TRUE(slot.set(0, post));
  // Four calls but two changes: 3 to 1, then 1 to 0.
  EXPECT_EQ(posted, 2);
  EXPECT_EQ(slot.get(), 0);
}

TEST(TrayStartErrorTest, EachFailureHasTheTextTheInterfaceShows) {
  using Kind = TrayStartError::Kind;
  EXPECT_EQ(TrayStartError::of(Kind::WindowNotCreated).message(), "Could not create the tray window");
  EXPECT_EQ(TrayStartError::of(Kind::IconNotLoaded).message(), "Could not load the tray icon");
  EXPECT_EQ(TrayStartError::of(Kind::IconNotAdded).message(),
            "Windows could not add the tray icon; keep the window open");
  EXPECT_EQ(TrayStartError::of(Kind::NoReport).message(), "Windows tray did not start; keep the window open");
  // The fixed texts belong to the kinds above; a refused thread passes on the text it was given,
  // unaltered.
  EXPECT_EQ(TrayStartError::thread_refused("Resource temporarily unavailable").message(),
            "Resource temporarily unavailable");
}

}  // namespace
}  // namespace brindlepot::platform
