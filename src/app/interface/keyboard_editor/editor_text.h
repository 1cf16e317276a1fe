#pragma once

// The editor's text styles: headings, small print and coloured lines.
#include <string_view>

#include "app/interface/keyboard_editor/editor_colours.h"

namespace brindlepot::app {

class Ui;

void heading(Ui& ui, std::string_view text);
void small_label(Ui& ui, std::string_view text);
void coloured_label(Ui& ui, std::string_view text, Rgb colour);

}  // namespace brindlepot::app
