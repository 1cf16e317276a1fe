#pragma once

// The interface's colours (opaque, unmultiplied), shared by every page and card.
#include "app/interface/kit/paint.h"

namespace brindlepot::app::palette {

inline constexpr Rgb kTitleText{240, 245, 250};
inline constexpr Rgb kBodyText{159, 174, 195};
inline constexpr Rgb kAccent{80, 210, 190};
inline constexpr Rgb kDeepTeal{27, 122, 112};
inline constexpr Rgb kSuccess{77, 210, 137};
inline constexpr Rgb kWarning{246, 185, 59};
inline constexpr Rgb kError{245, 101, 101};
inline constexpr Rgb kDarkButtonFill{29, 42, 62};
inline constexpr Rgb kTextOnAccent{5, 27, 27};
inline constexpr Rgb kTileFill{12, 24, 35};
inline constexpr Rgb kTileEdge{34, 56, 74};
inline constexpr Rgb kNoticeFill{24, 48, 61};
inline constexpr Rgb kChipFill{16, 29, 42};
inline constexpr Rgb kSignalOrange{255, 128, 32};
// The surfaces behind the cards: the main window's panel, and the floating windows (drawn at alpha
// 220; the straight-alpha colour of RGBA(20, 31, 45, 220) premultiplied).
inline constexpr Rgb kPanelFill{8, 14, 25};
inline constexpr Rgb kFloatingWindowFill{23, 36, 52};
// A control under the pointer.
inline constexpr Rgb kHoveredFill{38, 55, 79};
// Steps still to come, and other quiet marks.
inline constexpr Rgb kUpcomingStep{74, 98, 118};

}  // namespace brindlepot::app::palette
