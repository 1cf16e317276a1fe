#pragma once

// Line breaking for wrapped text. The toolkit also breaks after dots and commas, which splits an
// address such as "support@example.com" or a computer's name; here a line breaks at spaces only,
// and a word wider than the whole line is cut where it must be.
#include <functional>
#include <string>
#include <string_view>

namespace brindlepot::app {

// `text` with the spaces where lines break replaced by line feeds (and long words cut by line
// feeds between characters), so that each line measured by `width_of` fits in `width` where it
// can. Line feeds already in the text stay; spaces at the start of a line (indentation) stay.
// Widths add up piece by piece, as the toolkit lays text out without kerning.
std::string wrap_at_spaces(std::string_view text, float width, const std::function<float(std::string_view)>& width_of);

}  // namespace brindlepot::app
