#pragma once

// What the window tests look for in a screenshot of each page of the 820 × 720 window: the panel
// colour in the window's corners and each page's own marks, a colour counted in a box. The
// renderers of the two lanes round differently, so colours count within 3 per channel, and a
// mark names a range of counts, not a picture.
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/image/png_image.h"
#include "support/rgba_pixels.h"

namespace brindlepot::test {

inline constexpr int kPageMarkTolerance = 3;
inline constexpr std::size_t kAnyCount = 1000000;

struct PageMark {
  std::string_view what;
  int r = 0, g = 0, b = 0;
  PixelBox box;
  std::size_t least = 0;
  std::size_t most = kAnyCount;
};

namespace page_colour {
inline constexpr int kBackground[] = {8, 14, 25};
inline constexpr int kAccent[] = {80, 210, 190};
inline constexpr int kTitleText[] = {240, 245, 250};
inline constexpr int kSecondaryFill[] = {29, 42, 62};
// The fill behind the chosen entry of the settings list.
inline constexpr int kChosenSectionFill[] = {20, 43, 54};
// The title bar of a focused floating window, in the dark button fill.
inline constexpr int kWindowTitleBar[] = {29, 42, 62};
// The screen of the PC in the welcome banner.
inline constexpr int kPcScreen[] = {29, 79, 120};
}  // namespace page_colour

// The settings sections' pages in the order of their list, by the names the tests give them.
inline constexpr std::string_view kSettingsSectionPages[] = {
    "settings-screens",    "settings-mouse-and-keyboard", "settings-keyboard-shortcuts",
    "settings-dictation",  "settings-clipboard",          "settings-connection",
    "settings-general",    "settings-send-feedback",      "settings-about"};

inline PageMark colour_mark(std::string_view what, const int (&colour)[3], PixelBox box, std::size_t least,
                            std::size_t most = kAnyCount) {
  return {what, colour[0], colour[1], colour[2], box, least, most};
}

// The marks of `page`; empty for a page this table does not know.
inline std::vector<PageMark> page_marks(std::string_view page) {
  using namespace page_colour;
  std::vector<PageMark> marks;
  const auto add = [&](PageMark mark) { marks.push_back(mark); };
  if (page == "agreement") {
    // The hero's title; "Accept and continue" lies below the fold.
    add(colour_mark("the hero's title text", kTitleText, {40, 140, 340, 175}, 200));
  } else if (page == "wizard-0") {
    add(colour_mark("the primary button \"Let’s go\"", kAccent, {20, 515, 90, 550}, 500));
    // The film's first frame puts the cat over the PC's right half: around the cat its patch is
    // see-through, so the PC's screen shows there.
    add(colour_mark("the PC's screen beside the cat", kPcScreen, {245, 288, 280, 322}, 500));
  } else if (page == "wizard-1") {
    // Input access granted: "Continue" is offered.
    add(colour_mark("the primary button \"Continue\"", kAccent, {68, 274, 135, 299}, 500));
    add(colour_mark("the secondary button \"Back\"", kSecondaryFill, {20, 274, 64, 299}, 250));
  } else if (page == "wizard-2") {
    // Nothing is connected, so the step offers "Skip" (secondary), not "Continue" (primary).
    add(colour_mark("the secondary buttons \"Back\" and \"Skip\"", kSecondaryFill, {20, 470, 110, 505}, 500));
    add(colour_mark("a primary button in the navigation row", kAccent, {20, 470, 200, 505}, 0, 0));
  } else if (page == "wizard-3") {
    add(colour_mark("this computer's highlighted screen", kAccent, {490, 248, 770, 408}, 400));
    add(colour_mark("the secondary buttons \"Back\" and \"Skip\"", kSecondaryFill, {20, 540, 110, 572}, 500));
    add(colour_mark("a primary button in the navigation row", kAccent, {20, 540, 200, 572}, 0, 0));
  } else if (page == "wizard-4") {
    add(colour_mark("the secondary button \"Swap sides\"", kSecondaryFill, {357, 522, 455, 546}, 800));
    add(colour_mark("the secondary buttons \"Back\" and \"Skip\"", kSecondaryFill, {20, 582, 110, 612}, 500));
    add(colour_mark("a primary button in the navigation row", kAccent, {20, 582, 200, 612}, 0, 0));
  } else if (page == "wizard-5") {
    add(colour_mark("the checklist's items", kAccent, {100, 250, 420, 390}, 50));
    add(colour_mark("the secondary buttons \"Back\" and \"Skip\"", kSecondaryFill, {20, 492, 110, 527}, 500));
  } else if (page == "wizard-6") {
    add(colour_mark("the primary button \"Finish\"", kAccent, {68, 417, 116, 441}, 400));
    add(colour_mark("the secondary button \"Back\"", kSecondaryFill, {20, 417, 64, 441}, 250));
  } else if (page == "home") {
    // This computer, the input source, is the highlighted screen.
    add(colour_mark("the highlighted screen's outline", kAccent, {490, 265, 780, 435}, 400));
  } else if (page == "keyboard-editor") {
    add(colour_mark("the keyboard editor's title bar", kWindowTitleBar, {86, 37, 734, 56}, 8000));
  } else if (page == "dictation-window") {
    add(colour_mark("the Dictation window's title bar", kWindowTitleBar, {131, 56, 689, 75}, 7000));
  } else {
    // A settings section: its entry of the list, 44 points a row, is the chosen one.
    const auto* const section = std::find(std::begin(kSettingsSectionPages), std::end(kSettingsSectionPages), page);
    if (section == std::end(kSettingsSectionPages)) return {};
    const auto row = static_cast<std::uint32_t>(section - std::begin(kSettingsSectionPages));
    add(colour_mark("the section's entry in the list, chosen", kChosenSectionFill, {24, 113 + 44 * row, 220, 137 + 44 * row},
                    3000));
  }
  // The panel colour where no page draws: the window's corners.
  marks.insert(marks.begin(), {colour_mark("background at the top left", kBackground, {0, 0, 1, 1}, 1, 1),
                               colour_mark("background at the bottom right", kBackground, {819, 719, 820, 720}, 1, 1)});
  return marks;
}

struct MarkResult {
  PageMark mark;
  std::size_t count = 0;
  bool met() const { return count >= mark.least && count <= mark.most; }
  // "the hero's title text: 1234 pixels (200 or more)"
  std::string text() const {
    std::string range = mark.most == kAnyCount ? std::to_string(mark.least) + " or more"
                        : mark.least == mark.most ? std::to_string(mark.least)
                                                  : std::to_string(mark.least) + " to " + std::to_string(mark.most);
    return std::string(mark.what) + ": " + std::to_string(count) + " pixels (" + range + ")";
  }
};

// Each mark of `page` counted in the screenshot.
inline std::vector<MarkResult> check_page_marks(const platform::RgbaImage& image, std::string_view page) {
  std::vector<MarkResult> results;
  for (const PageMark& mark : page_marks(page)) {
    results.push_back({mark, count_near(image, mark.r, mark.g, mark.b, kPageMarkTolerance, mark.box)});
  }
  return results;
}

}  // namespace brindlepot::test
