#include "app/interface/keyboard_editor/editor_painting.h"

#include <string_view>

#include "app/interface/kit/ui.h"

namespace brindlepot::app {
namespace {

// Greedy word wrap at `width`, measured with the facade's fonts.
std::vector<std::string> wrapped_lines(const Ui& ui, const PlacedText& text) {
  if (text.wrap_width <= 0) return {text.text};
  std::vector<std::string> lines;
  std::string line;
  std::string_view rest = text.text;
  while (!rest.empty()) {
    const std::size_t space = rest.find(' ');
    const std::string_view word = rest.substr(0, space);
    const std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
    if (!line.empty() && ui.text_size(candidate, text.size).x > text.wrap_width) {
      lines.push_back(line);
      line = std::string(word);
    } else {
      line = candidate;
    }
    rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void draw_painting(Ui& ui, const Painting& painting) {
  ui.paint(painting.shapes);
  for (const PlacedText& text : painting.texts) {
    const std::vector<std::string> lines = wrapped_lines(ui, text);
    const float line_height = ui.text_size("Ag", text.size).y;
    const float block = line_height * static_cast<float>(lines.size());
    float top = text.anchor.y;
    if (text.placement == TextPlacement::Centre) top -= block / 2;
    if (text.placement == TextPlacement::BottomCentre) top -= block;
    for (const std::string& line : lines) {
      const float width = ui.text_size(line, text.size).x;
      ui.text_at(line, {text.anchor.x - width / 2, top}, TextStyle(text.size, text.colour, false));
      top += line_height;
    }
  }
}

}  // namespace brindlepot::app
