/*
 * Holds the pictures as rows of characters and hands them out by enum value: pixel_sprite_rows
 * gives the rows to paint and pixel_sprite_name the label under which the sprite is placed. The
 * painter looks up runs of equal characters in its palette, so a character with no entry there
 * leaves a gap just as '.' does. Keep the rows of one picture equally long, because the first row
 * decides the width claimed from the interface. The arrays are constants that live as long as the
 * program, so the returned views need no owner.
 */
#include "app/interface/art/pixel_sprite_grids.h"

// The pictures, one character a pixel in the sprite palette ('.' is transparent).
namespace brindlepot::app {
namespace {

// 32 × 32 pixels, so p = 2 claims 64 × 64 points. The two empty rows at the top and the one at the
// bottom paint nothing but still count towards the height; removing them would shift and shrink
// the picture. The third row has five runs, of which the two 'k' pixels at columns 6 and 25 become
// rectangles. In the eyes, 'x' is the dark pupil, 'e' the rim around it and the single 'w' a
// highlight.
constexpr std::string_view kCat[] = {
    "................................",
    "................................",
    "......k..................k......",
    "......k..................k......",
    ".....kYk................kYk.....",
    ".....kYk................kYk.....",
    "....kYpYk...kkkkkkkk...kYpYk....",
    "....kYpYk.kkkkkYYkkkkk.kYpYk....",
    "...kYpppYkkYYYYYYYYYYkkYpppYk...",
    "...kYpppYkYYYYYYYYYYYYkYpppYk...",
    "..kYpppppYkYYYYYYYYYYkYpppppYk..",
    "..kYpppppYkYYYYYYYYYYkYpppppYk..",
    "....kkYYYYYYYYYYYYYYYYYYYYkk....",
    "....kYYYYYYYYYYYYYYYYYYYYYYk....",
    "...kkYYYYYYYYYYYYYYYYYYYYYYkk...",
    "...kkYYYeeeeYYYYYYYeeeeYYYYkk...",
    "...kYYYYwxxeYYYYYYYwxxeYYYYYk...",
    "...kYYYYexxeYYYYYYYexxeYYYYYk...",
    "..kkYYYYexxeYYYYYYYexxeYYYYYkk..",
    "...kYYYYexxeYYYYYYYexxeYYYYYk...",
    "...kYYYYYYYYYYYYYYYYYYYYYYYYk...",
    "...kkYYYYYYYYYnnnnYYYYYYYYYkk...",
    "..gggggggYYpYYnnnnYYpYYggggggg..",
    "....kYYYYYYYYYYkkYYYYYYYYYYk....",
    "...ggggggYYYYYkYYkYYYYYgggggg...",
    ".....kkYYYYYYYYYYYYYYYYYYkk.....",
    "......kkYYYYYYYYYYYYYYYYkk......",
    ".......kkYYYYYYYYYYYYYYkk.......",
    "........kkkYYYYYYYYYYkkk........",
    "..........kkkkkYYkkkkk..........",
    "............kkkkkkkk............",
    "................................"
};

// 72 columns by 44 rows, so p = 2 claims 144 × 88 points. The first row is one run of 'k' and
// costs a single rectangle; the second is 'k', a long run of 'F' and 'k', so three. The screen
// lies inside the 'F' frame, with the taskbar in the three rows that use 't'. The pointer right of
// the window is 'w' outlined in 'k' and replaces background characters one for one, so moving it
// means restoring the 'u' pixels it leaves. Below the screen, dots on both sides centre the
// 8-pixel neck: 32 + 8 + 32 = 72.
constexpr std::string_view kWindowsComputer[] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFk",
    "kFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFk",
    "kFFUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUFFk",
    "kFFUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUFFk",
    "kFFuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuUUUUUUUUUUUUUUUUUUUUUUUUUUUUjjjUjjjUnnnUuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGgghhhhhhhhhhhhhhhhhhhhhhhhhhhhhhggggggGuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGgghhhhhhhhhhhhhhhhhhhhhhhhhhhhhhggggggGuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuukuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGgghhhhhhhhhhhhhhhhhhhhggggggggggggggggGuuuukkuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuukwkuuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuukwwkuuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuukwwwkuuuuuuuuFFk",
    "kFFuuuuuuuuuGggggggggggggggggggggggggggggggggggggggGuuuukwwwwkuuuuuuuFFk",
    "kFFuuuuuuuuuGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGuuuukwwkkkuuuuuuuFFk",
    "kFFuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuukkuwkuuuuuuuuFFk",
    "kFFuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuukuukkuuuuuuuuFFk",
    "kFFuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuFFk",
    "kFFuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuFFk",
    "kFFttCCCtttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttFFk",
    "kFFttCCCttcctteetttttttttttttttttttttttttttttttttttttttttttttttaaaattFFk",
    "kFFttCCCtttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttFFk",
    "kFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFk",
    "kFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "................................GKKKKKKG................................",
    "................................GKKKKKKG................................",
    "................................GKKKKKKG................................",
    "................................GKKKKKKG................................",
    "......................GGGGGGGGGGGGGGGGGGGGGGGGGGGG......................",
    "......................GGGGGGGGGGGGGGGGGGGGGGGGGGGG......................",
    "....................MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM....................",
    "....................MMMMMMMMMMMMMMMMMMMMMMMMMMMMMMMM...................."
};

// 72 columns like the Windows picture but 42 rows instead of 44, so a swap at the same p keeps the
// width and loses two pixels of height: at p = 2 it claims 144 × 84 points. The 'j' rows at the
// top are the menu bar, and the 'Q' block low on the screen is the dock, whose six icons are three
// pixels wide with two 'Q' pixels between neighbours. The neck is 10 pixels wide with 31 dots on
// either side, which again adds up to 72.
constexpr std::string_view kMacComputer[] = {
    "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH",
    "HaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaH",
    "HaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaH",
    "HaajjxxjjZZZZjjZZZZjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjZZZZZZjjjaaH",
    "HaajjxxjjZZZZjjZZZZjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjjZZZZZZjjjaaH",
    "HaaVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVViiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVViinnilliCCiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVViiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwqVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwqVVVkVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVkkVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVkwkVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwwwwwqVVVkwwkVVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVkwwwkVVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVkwwwwkVVVVVVaaH",
    "HaaVVVVVVVVVVVqwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwqVVVkwwkkkVVVVVVaaH",
    "HaaVVVVVVVVVVVqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqVVVkkVwkVVVVVVVaaH",
    "HaaVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVkVVkkVVVVVVVaaH",
    "HaaVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVVVVVVVQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQVVVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVVVVVVVQQCCCQQcccQQlllQQpppQQBBBQQnnnQQVVVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVVVVVVVQQCCCQQcccQQlllQQpppQQBBBQQnnnQQVVVVVVVVVVVVVVVVVaaH",
    "HaaVVVVVVVVVVVVVVVVVQQCCCQQcccQQlllQQpppQQBBBQQnnnQQVVVVVVVVVVVVVVVVVaaH",
    "HaaiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiaaH",
    "HaaiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiaaH",
    "HHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHHH",
    "...............................LQQQQQQQQL...............................",
    "...............................LQQQQQQQQL...............................",
    "...............................LQQQQQQQQL...............................",
    "...............................LQQQQQQQQL...............................",
    "...............................LQQQQQQQQL...............................",
    "........................LLLLLLLLLLLLLLLLLLLLLLLL........................",
    "........................LLLLLLLLLLLLLLLLLLLLLLLL........................",
    "......................HHHHHHHHHHHHHHHHHHHHHHHHHHHH......................"
};

// 18 columns by 21 rows. The shading puts the lighter 'H' along the left edge and the darker 'J'
// along the right and the bottom, so a mirrored copy would be lit from the other side. The wheel
// is column 9 of the fourth to seventh rows, where 'e' and 'c' alternate. That alternation stops
// runs from merging downwards or sideways, but merging happens within a row anyway, so it adds no
// rectangles.
constexpr std::string_view kMouse[] = {
    "......kkkkkk......",
    "....kkHHHkGGkk....",
    "...kHHGGGkGGGJk...",
    "..kHGGGGkekGGGJk..",
    "..kHGGGGkckGGGJk..",
    "..kHGGGGkekGGGJk..",
    "..kHGGGGkckGGGJk..",
    "..kHGGGGGkGGGGJk..",
    "..kHGGGGGkGGGGJk..",
    ".kHGGGGGGkGGGGGJk.",
    ".kHGGGGGGGGGGGGJk.",
    ".kHGGGGGGGGGGGGJk.",
    ".kHGGGGGGGGGGGGJk.",
    ".kHGGGGGGGGGGGJJk.",
    ".kHGGGGGGGGGGGJJk.",
    ".kGGGGGGGGGGGGJJk.",
    "..kGGGGGGGGGGJJk..",
    "..kGGGGGGGGGJJJk..",
    "...kJGGGGGGJJJk...",
    "....kJJJJJJJJk....",
    ".....kkkkkkkk....."
};

// 40 columns by 20 rows. A normal key is two pixels wide and two high, 'a' above the darker 'h',
// with one 'G' pixel between neighbours. The second and third rows of keys each start one column
// further right than the row above, and the fourth goes back to column 2. The first key uses 'l'
// and 'c' in its left column as an accent. In the bottom row, 2 + 5 + 2 + 20 + 2 + 5 + 2 pixels
// between the two edge pixels make up the 40.
constexpr std::string_view kKeyboard[] = {
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
    "kKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKk",
    "kGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk",
    "kGlaGaaGaaGaaGaaGaaGaaGaaGaaGaaGaaGaaGGk",
    "kGchGhhGhhGhhGhhGhhGhhGhhGhhGhhGhhGhhGGk",
    "kGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk",
    "kGGaaGaaGaaGaaGaaGaaGaaGaaGaaGaaGaaGGGGk",
    "kGGhhGhhGhhGhhGhhGhhGhhGhhGhhGhhGhhGGGGk",
    "kGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk",
    "kGGGaaGaaGaaGaaGaaGaaGaaGaaGaaGaaGaaGGGk",
    "kGGGhhGhhGhhGhhGhhGhhGhhGhhGhhGhhGhhGGGk",
    "kGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk",
    "kGaaGaaGaaGaaGaaGaaGaaGaaGaaGaaGaaGaaGGk",
    "kGhhGhhGhhGhhGhhGhhGhhGhhGhhGhhGhhGhhGGk",
    "kGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk",
    "kGGqqqqqGGaaaaaaaaaaaaaaaaaaaaGGqqqqqGGk",
    "kGGqqqqqGGhhhhhhhhhhhhhhhhhhhhGGqqqqqGGk",
    "kGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk",
    "kGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGk",
    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk"
};

}  // namespace

// The names are string literals, so the view stays valid after the call. pixel_sprite passes the
// name to the interface when it claims the sprite's area. A new picture needs a case here and in
// pixel_sprite_rows; neither switch has a default, which lets compilers that check enum switches
// point out a forgotten one.
std::string_view pixel_sprite_name(PixelSprite sprite) {
  switch (sprite) {
    case PixelSprite::Cat:
      return "Cat";
    case PixelSprite::WindowsComputer:
      return "WindowsComputer";
    case PixelSprite::MacComputer:
      return "MacComputer";
    case PixelSprite::Mouse:
      return "Mouse";
    case PixelSprite::Keyboard:
      return "Keyboard";
  }
  // Reached when the value matches no enumerator, such as a number cast to the enum.
  return {};
}

// Each array converts to a span that carries its own row count, so adding or removing a row needs
// no change here: kCat gives 32 views and kMouse 21. The caller gets views of constant data and
// copies no characters.
std::span<const std::string_view> pixel_sprite_rows(PixelSprite sprite) {
  switch (sprite) {
    case PixelSprite::Cat:
      return kCat;
    case PixelSprite::WindowsComputer:
      return kWindowsComputer;
    case PixelSprite::MacComputer:
      return kMacComputer;
    case PixelSprite::Mouse:
      return kMouse;
    case PixelSprite::Keyboard:
      return kKeyboard;
  }
  // No rows means a claimed size of 0 × 0 and no rectangles, since pixel_sprite tests for an empty
  // span before it reads the first row.
  return {};
}

}  // namespace brindlepot::app
