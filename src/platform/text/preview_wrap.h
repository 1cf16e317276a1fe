#pragma once

#include <string_view>
#include <vector>

#include "platform/text/shaping.h"

namespace brindlepot::platform {

// The preview's wrap pieces, consecutive slices that together are the whole text: a piece keeps
// its trailing whitespace, and CJK text breaks between characters except before closing
// punctuation.
std::vector<std::string_view> split_preview_pieces(std::string_view text);

// The preview wrapped greedily at 376 design units, shaped at 15 design units, for display scale
// `scale`: at most the last 3 lines. A piece wider than a line stands alone and overflows it.
std::vector<ShapedLine> wrap_preview(HudFonts& fonts, std::string_view preview, float scale);

}  // namespace brindlepot::platform
